// Process set-up before the program's entry runs.
#pragma once

// Prepares the process the way Windows hands it over: the thread's
// information block, the standard handles, the fault signals, and the raw
// command line (ends the process with status 126 when it is too long, as
// Windows refuses to start such a process). envp is followed by the
// auxiliary vector, as the kernel lays out the initial stack. name is the
// program's own name, for the one line of a refused start. Then runs entry,
// the program's, which never returns; the composed line lives in this
// call's frame.
[[noreturn]] void PlatformStart(const char* name, int argc, char** argv, char** envp,
                                void (*entry)(void));
