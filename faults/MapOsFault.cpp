#include "faults/fault_frame.h"

// Run-time error kinds of the faults (their numbers are the core's).
static constexpr Int32 KindIntDivide = 3;      // 200
static constexpr Int32 KindBounds = 4;         // 201
static constexpr Int32 KindIntOverflow = 5;    // 215
static constexpr Int32 KindFloatOther = 6;     // 207: invalid, inexact, stack check
static constexpr Int32 KindFloatDivide = 7;    // 200
static constexpr Int32 KindFloatOverflow = 8;  // 205
static constexpr Int32 KindFloatUnderflow = 9; // 206: underflow, denormal
static constexpr Int32 KindAccess = 11;        // 216
static constexpr Int32 KindStackOverflow = 12; // 202
static constexpr Int32 KindControlC = 13;      // 217
static constexpr Int32 KindPrivileged = 14;    // 218

static constexpr DWORD FirstTableCode = EXCEPTION_ARRAY_BOUNDS_EXCEEDED;

// Indexed by code - 0xC000008C, through 0xC0000096.
static constexpr Int32 TableKinds[] = {
    KindBounds,         // EXCEPTION_ARRAY_BOUNDS_EXCEEDED
    KindFloatUnderflow, // EXCEPTION_FLT_DENORMAL_OPERAND
    KindFloatDivide,    // EXCEPTION_FLT_DIVIDE_BY_ZERO
    KindFloatOther,     // EXCEPTION_FLT_INEXACT_RESULT
    KindFloatOther,     // EXCEPTION_FLT_INVALID_OPERATION
    KindFloatOverflow,  // EXCEPTION_FLT_OVERFLOW
    KindFloatOther,     // EXCEPTION_FLT_STACK_CHECK
    KindFloatUnderflow, // EXCEPTION_FLT_UNDERFLOW
    KindIntDivide,      // EXCEPTION_INT_DIVIDE_BY_ZERO
    KindIntOverflow,    // EXCEPTION_INT_OVERFLOW
    KindPrivileged,     // EXCEPTION_PRIV_INSTRUCTION
};
static_assert(sizeof TableKinds / sizeof TableKinds[0] ==
              EXCEPTION_PRIV_INSTRUCTION - FirstTableCode + 1);

Int32 MapOsFault(DWORD code) {
    if (code == EXCEPTION_ACCESS_VIOLATION) {
        return KindAccess;
    }
    if (code == EXCEPTION_STACK_OVERFLOW) {
        return KindStackOverflow;
    }
    if (code == STATUS_CONTROL_C_EXIT) {
        return KindControlC;
    }
    // Unsigned: a code below the table wraps to a large index.
    DWORD index = code - FirstTableCode;
    if (index < sizeof TableKinds / sizeof TableKinds[0]) {
        return TableKinds[index];
    }
    return 0;
}
