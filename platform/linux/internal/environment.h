// The environment block and the executable's name, as the process entry
// found them on the initial stack.
#pragma once

// The process's environment block (null-terminated list of NAME=value), as
// the process entry found it; null in a host whose entry is not the layer's.
extern char** ProcessEnvironment;

// The path the kernel started the program by (AT_EXECFN), or null.
extern const char* ExecutableName;
