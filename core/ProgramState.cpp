/*
 * Holds the state the program's steps share.
 */
#include "core/program_state.h"

CountedString EncoderText;
TextFileRecord EncoderOutput;
Int32 ExitStatus;
// Zero means the ending writes no report.
Address ErrorLocation;
