// Ending the program: normal statuses, run-time errors and the report line.
#pragma once

#include "support/types.h"

// Run-time error kinds, mapped to their numbers by RaiseRuntimeError.
constexpr Int32 ErrorOutOfMemory = 1;  // 203
constexpr Int32 ErrorInvalidBlock = 2; // 204
constexpr Int32 ErrorRuntimeKinds = 17;

// The status of a run whose output file could not be written.
constexpr Int32 StatusOutputFailed = 2;
// The status of a run with too few arguments.
constexpr Int32 StatusUsage = 1;

[[noreturn]] void Terminate(Int32 status);
[[noreturn]] void TerminateAt(Int32 number, Address location);
[[noreturn]] void RaiseRuntimeError(Int32 kind, Address location);

// The run-time error number of a kind (1 .. 17); 0 for any other.
Int32 RuntimeErrorNumber(Int32 kind);
// The address at which the program's code section begins as loaded.
Address CodeSectionStart();
