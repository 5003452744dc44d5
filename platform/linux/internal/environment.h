// What the process entry found past the environment block, in the
// auxiliary vector: the executable's name.
#pragma once

// The path the kernel started the program by (AT_EXECFN), or null.
extern const char* ExecutableName;
