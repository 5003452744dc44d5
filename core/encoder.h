// The encoder itself, run by EncoderMain between start-up and the end.
#pragma once

#include "support/types.h"

// The encoder body: join, scramble, write. Returns the exit status: 0, or
// StatusOutputFailed when the output file could not be written.
Int32 EncoderBody();
