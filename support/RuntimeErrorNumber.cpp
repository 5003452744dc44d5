#include "support/runtime_error.h"

// Run-time error numbers by kind: the one table of them.
static constexpr UInt8 NumberOfKind[RuntimeErrorKinds + 1] = {
    0,   // 0 is not a kind
    203, // ErrorOutOfMemory
    204, // ErrorInvalidBlock
    200, // ErrorIntDivide
    201, // ErrorBounds
    215, // ErrorIntOverflow
    207, // ErrorFloatOther
    200, // ErrorFloatDivide
    205, // ErrorFloatOverflow
    206, // ErrorFloatUnderflow
    219, // kind 10
    216, // ErrorAccess
    202, // ErrorStackOverflow
    217, // ErrorControlC
    218, // ErrorPrivileged
    220, // kind 15
    221, // kind 16
    195, // kind 17
};

// A kind outside the table never reaches here from this program; it still
// ends the run with a failing status rather than 0.
static constexpr Int32 UnknownKindNumber = 255;

Int32 RuntimeErrorNumber(Int32 kind) {
    if (kind < 1 || kind > RuntimeErrorKinds) {
        return UnknownKindNumber;
    }
    return NumberOfKind[kind];
}
