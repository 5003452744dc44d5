#include "faults/fault_frame.h"
#include "faults/fault_handlers.h"
#include "support/runtime_error.h"

static constexpr DWORD FirstTableCode = EXCEPTION_ARRAY_BOUNDS_EXCEEDED;

// Indexed by code - 0xC000008C, through 0xC0000096.
static constexpr Int32 TableKinds[] = {
    ErrorBounds,         // EXCEPTION_ARRAY_BOUNDS_EXCEEDED
    ErrorFloatUnderflow, // EXCEPTION_FLT_DENORMAL_OPERAND
    ErrorFloatDivide,    // EXCEPTION_FLT_DIVIDE_BY_ZERO
    ErrorFloatOther,     // EXCEPTION_FLT_INEXACT_RESULT
    ErrorFloatOther,     // EXCEPTION_FLT_INVALID_OPERATION
    ErrorFloatOverflow,  // EXCEPTION_FLT_OVERFLOW
    ErrorFloatOther,     // EXCEPTION_FLT_STACK_CHECK
    ErrorFloatUnderflow, // EXCEPTION_FLT_UNDERFLOW
    ErrorIntDivide,      // EXCEPTION_INT_DIVIDE_BY_ZERO
    ErrorIntOverflow,    // EXCEPTION_INT_OVERFLOW
    ErrorPrivileged,     // EXCEPTION_PRIV_INSTRUCTION
};
static_assert(sizeof TableKinds / sizeof TableKinds[0] ==
              EXCEPTION_PRIV_INSTRUCTION - FirstTableCode + 1);

Int32 MapOsFault(DWORD code) {
    if (code == EXCEPTION_ACCESS_VIOLATION) {
        return ErrorAccess;
    }
    if (code == EXCEPTION_STACK_OVERFLOW) {
        return ErrorStackOverflow;
    }
    if (code == STATUS_CONTROL_C_EXIT) {
        return ErrorControlC;
    }
    // Unsigned: a code below the table wraps to a large index.
    DWORD index = code - FirstTableCode;
    if (index < sizeof TableKinds / sizeof TableKinds[0]) {
        return TableKinds[index];
    }
    return 0;
}
