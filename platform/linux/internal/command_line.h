// The raw command line, composed from the host's arguments at start.
#pragma once

#include "platform/process.h" // MaxCommandLine
#include "platform/win32_types.h"

// The program's own name, as its build gives it to the layer's start; the
// program's token when neither argv[0] nor the executable's path can be.
extern const char* ProgramName;

// The program's own token: argv[0], or the executable's path where argv[0]
// is missing, empty or holds a double quote (which would end or swallow
// it), or ProgramName where neither will do.
const char* ProgramToken(int argc, char* const* argv);

// The raw command line, composed from the host's arguments: the program's
// own token, then each argument, joined by single spaces; an argument that
// is empty or holds a byte from 1 to 32 is put in double quotes.
// MeasureCommandLine gives its length; ComposeCommandLine writes it,
// NUL-terminated, to line, which holds that length and one byte more.
SIZE_T MeasureCommandLine(int argc, char* const* argv, const char* program);
void ComposeCommandLine(int argc, char* const* argv, const char* program, char* line);

// The composed line; null until the start (or GetCommandLineA, in a host
// the layer did not start) has composed it.
extern const char* CommandLine;
