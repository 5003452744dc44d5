#include "core/termination.h"

// Run-time error numbers by kind; kind 0 is not a kind.
static constexpr UInt8 NumberOfKind[ErrorRuntimeKinds + 1] = {
    0, 203, 204, 200, 201, 215, 207, 200, 205, 206, 219, 216, 202, 217, 218, 220, 221, 195,
};

// A kind outside the table never reaches here from this program; it still
// ends the run with a failing status rather than 0.
static constexpr Int32 UnknownKindNumber = 255;

Int32 RuntimeErrorNumber(Int32 kind) {
    if (kind < 1 || kind > ErrorRuntimeKinds) {
        return UnknownKindNumber;
    }
    return NumberOfKind[kind];
}
