// The one way out of the program shared by Terminate and TerminateAt.
#pragma once

#include "support/types.h"

[[noreturn]] void RunTerminationSequence(Int32 status);
