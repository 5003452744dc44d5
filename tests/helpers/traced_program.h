// A program run under ptrace: the instructions one run executes, one by
// one, and runs stopped at one of those instructions and handed a signal
// there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/helpers/run_program.h"

// How a traced program starts, the same way every time so that every run
// executes the same instructions: with the address space laid out without
// randomisation, an environment of PATH=/usr/bin:/bin alone, standard input
// at /dev/null and standard output and error in files of directory (which
// the program must not name). The caller clears what an earlier run left.
struct TracedStart {
    std::string program;
    std::vector<std::string> arguments;
    std::string directory;
};

// One run's instructions in order: the address at each stop of stepping it
// from its first instruction to its end. A string instruction that repeats
// stops once more after its first round and then runs through.
struct InstructionTrace {
    std::vector<uint32_t> addresses;
    // For each stop at an instruction's start, which start of that address
    // it is (1, 2, ...); 0 at the stop within a repeating instruction.
    std::vector<uint32_t> starts;
    int status = -1; // the exit status of the traced run
};

// False when the host refuses tracing or the fixed layout (a container's
// policy, say); the trace is then empty. With a split address (an
// instruction the run starts often, such as a function's entry), the run is
// cut at starts of it into pieces, each traced in a run of its own, as many
// at a time as there are cores.
bool TraceInstructions(const TracedStart& start, InstructionTrace* trace, uint32_t split = 0);

struct SignalledRun {
    bool reached = false; // the run came to the instruction as the trace did
    ProgramRun run;       // how it ended; output and errors from its files
};

// Runs start again, stops it right before trace's instruction index (a
// hardware breakpoint on an instruction shortly before it, then single
// steps), hands it signal there and lets it run to its end, passing on every
// signal it gets from then on.
SignalledRun RunSignalledAt(const TracedStart& start, const InstructionTrace& trace, size_t index,
                            int signal);
