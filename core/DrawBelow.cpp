#include "core/generator.h"

UInt32 GeneratorState;

UInt32 DrawBelow(UInt32 range) {
    GeneratorState = GeneratorState * 134775813u + 1u;
    // The high word of the 64-bit product: for range 128, the top seven bits.
    return static_cast<UInt32>((static_cast<UInt64>(GeneratorState) * range) >> 32);
}
