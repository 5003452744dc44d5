// Runs a program in a real process with a time limit, under a chosen name
// (argv[0]) and in a chosen directory, with a clean environment.
#pragma once

#include <string>
#include <vector>

struct BoundedRun {
    int status = -1;       // exit status, when it exited
    int signal = 0;        // the signal that ended it, else 0
    bool timedOut = false; // killed at the time limit
    std::string output;    // standard output
    std::string errors;    // standard error
};

struct BoundedOptions {
    std::string name;                     // argv[0]; empty: the program's path
    std::string directory;                // working directory; empty: the current one
    std::vector<std::string> environment; // NAME=value, the whole environment
    int seconds = 10;                     // time limit
};

BoundedRun RunBounded(const std::string& program, const std::vector<std::string>& arguments,
                      const BoundedOptions& options);
