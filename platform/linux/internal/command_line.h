// The raw command line, composed from the host's arguments at start.
#pragma once

#include "platform/process.h" // MaxCommandLine
#include "platform/win32_types.h"

// The program's own name, as its build gives it to the layer's start; the
// program's token when neither argv[0] nor the executable's path can be.
extern const char* ProgramName;

// Composes the raw command line from the host's arguments: the program's own
// token, then each argument, joined by single spaces; an argument that is
// empty or holds a byte from 1 to 32 is put in double quotes. The program's
// token is argv[0], or the executable's path where argv[0] is missing, empty
// or holds a double quote (which would end or swallow it), or ProgramName
// where neither will do. Returns false,
// and keeps no line, when it would exceed MaxCommandLine; *length is the
// full length.
bool ComposeCommandLine(int argc, char* const* argv, SIZE_T* length);

// The composed line; empty until ComposeCommandLine succeeds.
extern char ComposedCommandLine[MaxCommandLine + 1];
// True once ComposeCommandLine has kept a line.
extern bool CommandLineComposed;
