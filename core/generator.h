// The pseudo-random generator that scrambles the text of the encoder's
// files (file_format.h, whose SeedOffset seeds it).
#pragma once

#include "core/file_format.h"
#include "support/types.h"

extern UInt32 GeneratorState;

// Advances GeneratorState and returns a value from 0 to range - 1 (0 for 0).
UInt32 DrawBelow(UInt32 range);
