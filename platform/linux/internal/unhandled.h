// The end of an exception that no handler took.
#pragma once

#include "platform/exceptions.h"

// Ends the process the way the host ends it for signal: it dies by that
// signal, with no report.
[[noreturn]] void DieBySignal(int signal);
// The host signal that stands for an exception code nobody handled.
int SignalForCode(DWORD code);
