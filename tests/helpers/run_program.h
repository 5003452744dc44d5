// Runs a program in a real process, bounded by a time limit, and collects
// what it leaves behind.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
    int status = -1;       // exit status, when it exited
    int signal = 0;        // the signal that ended it, else 0 (also after a time-out)
    bool timedOut = false; // killed at the time limit
    std::string output;    // standard output
    std::string errors;    // standard error
};

// The process starts with standard input at /dev/null (or closed), never
// the test's own, and with an environment of PATH=/usr/bin:/bin and the
// entries given here, never the test's own.
struct ProgramOptions {
    std::string name;                     // argv[0]; empty: the program's path
    std::vector<std::string> environment; // NAME=value added to the clean environment
    std::string directory;                // working directory; empty: the current one
    bool closeStdout = false;             // start with descriptor 1 closed
    bool closeStdin = false;              // start with descriptor 0 closed
    std::string stdoutPath;               // when set, descriptor 1 is this file
    int seconds = 60;                     // time limit, after which it is killed
};

// Runs program with the arguments (argv[1] onwards) and waits for it, at
// most options.seconds. Throws when the process cannot be started.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ProgramOptions& options = {});

// The NUL-ended pointer vector execve and posix_spawn take, pointing into
// strings, which must outlive it.
std::vector<char*> ArgumentPointers(std::vector<std::string>& strings);
