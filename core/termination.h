// Ending the program: normal statuses, and the termination sequence behind
// the run-time errors that every layer raises (support/runtime_error.h).
#pragma once

#include "support/runtime_error.h"
#include "support/types.h"

// The status of a run whose output file could not be written.
constexpr Int32 StatusOutputFailed = 2;
// The status of a run with too few arguments.
constexpr Int32 StatusUsage = 1;

// Ends the program with status and no report.
[[noreturn]] void Terminate(Int32 status);

// The address at which the program's code section begins as loaded.
Address CodeSectionStart();
