// The pseudo-random generator that scrambles the text. Every program that
// reads or writes the encoder's files uses this generator and SeedOffset.
#pragma once

#include "support/types.h"

// Added to the text's length to seed the generator.
constexpr UInt32 SeedOffset = 7;

extern UInt32 GeneratorState;

// Advances GeneratorState and returns a value from 0 to range - 1 (0 for 0).
UInt32 DrawBelow(UInt32 range);
