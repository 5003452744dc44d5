// Run-time errors: what every layer may raise when it cannot go on. The
// heap raises its refusals and the fault handler its faults through
// RaiseRuntimeError; the program core implements the ending itself
// (TerminateAt, in core/TerminateAt.cpp), on top of every other layer.
#pragma once

#include "support/types.h"

// Run-time error kinds, 1 .. RuntimeErrorKinds; RuntimeErrorNumber gives
// each its number. Kinds 10, 15, 16 and 17 have numbers but nothing here
// raises them.
constexpr Int32 ErrorOutOfMemory = 1;    // the system refused memory
constexpr Int32 ErrorInvalidBlock = 2;   // not a valid live heap block
constexpr Int32 ErrorIntDivide = 3;      // integer division by zero
constexpr Int32 ErrorBounds = 4;         // array bounds exceeded
constexpr Int32 ErrorIntOverflow = 5;    // integer overflow
constexpr Int32 ErrorFloatOther = 6;     // invalid, inexact, stack check
constexpr Int32 ErrorFloatDivide = 7;    // floating-point division by zero
constexpr Int32 ErrorFloatOverflow = 8;  // floating-point overflow
constexpr Int32 ErrorFloatUnderflow = 9; // underflow, denormal operand
constexpr Int32 ErrorAccess = 11;        // access violation
constexpr Int32 ErrorStackOverflow = 12; // stack overflow
constexpr Int32 ErrorControlC = 13;      // the process was interrupted
constexpr Int32 ErrorPrivileged = 14;    // privileged instruction
constexpr Int32 RuntimeErrorKinds = 17;

// The run-time error number of a kind (1 .. RuntimeErrorKinds); 255 for any
// other, so that even a kind outside the table ends the run with a failure.
Int32 RuntimeErrorNumber(Int32 kind);

// Ends the program with the number of kind (its low seven bits) as the
// status and a report naming location.
[[noreturn]] void RaiseRuntimeError(Int32 kind, Address location);

// Ends the program with run-time error number as the status and a report
// naming location (none for 0). Implemented by the program core.
[[noreturn]] void TerminateAt(Int32 number, Address location);
