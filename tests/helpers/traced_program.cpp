#include "tests/helpers/traced_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/personality.h>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <unordered_map>

#include "tests/helpers/files.h"

namespace {

// Exit statuses of a child that could not become the traced program.
constexpr int Refused = 125;

// Stops a run may take after its signal before it counts as hanging.
constexpr long StopLimit = 4'000'000;

// How far before its target a run may take up single steps.
constexpr size_t StepWindow = 4096;

long DebugRegister(int n) {
    return static_cast<long>(offsetof(struct user, u_debugreg) + n * sizeof(int));
}

// The execute breakpoint in debug register n, or none.
void SetBreakpoint(pid_t pid, int n, uint32_t address) {
    ptrace(PTRACE_POKEUSER, pid, DebugRegister(n), address);
    ptrace(PTRACE_POKEUSER, pid, DebugRegister(7), 1L << (2 * n));
}
void ClearBreakpoints(pid_t pid) {
    ptrace(PTRACE_POKEUSER, pid, DebugRegister(7), 0L);
}

uint32_t InstructionPointer(pid_t pid) {
    user_regs_struct registers;
    ptrace(PTRACE_GETREGS, pid, nullptr, &registers);
    return static_cast<uint32_t>(registers.eip);
}

// The length of a string instruction: its prefixes and one opcode byte.
uint32_t StringInstructionLength(pid_t pid, uint32_t address) {
    uint32_t length = 0;
    for (;;) {
        long word = ptrace(PTRACE_PEEKTEXT, pid, address + length, nullptr);
        int byte = static_cast<int>(word & 0xFF);
        ++length;
        if (byte != 0xF2 && byte != 0xF3 && byte != 0x66 && byte != 0x67 && byte != 0x26 &&
            byte != 0x2E && byte != 0x36 && byte != 0x3E && byte != 0x64 && byte != 0x65) {
            return length;
        }
    }
}

struct Tracee {
    pid_t pid = -1;
    int raw = 0;         // the last wait status
    uint32_t at = 0;     // where it stopped last
    bool repeat = false; // that stop lies within a repeating instruction
};

// Starts the program, stopped at its first instruction; false when the host
// refused to trace it.
bool Start(const TracedStart& start, Tracee* tracee) {
    std::vector<std::string> argv{start.program};
    argv.insert(argv.end(), start.arguments.begin(), start.arguments.end());
    std::vector<std::string> environment{"PATH=/usr/bin:/bin"};
    std::vector<char*> argvPointers = ArgumentPointers(argv);
    std::vector<char*> environmentPointers = ArgumentPointers(environment);
    std::string out = start.directory + "/.stdout";
    std::string err = start.directory + "/.stderr";
    pid_t pid = fork();
    if (pid == 0) {
        if (personality(ADDR_NO_RANDOMIZE) == -1 || ptrace(PTRACE_TRACEME, 0, nullptr, nullptr)) {
            _exit(Refused);
        }
        int in = open("/dev/null", O_RDONLY);
        int output = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int errors = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || output < 0 || errors < 0 || dup2(in, 0) < 0 || dup2(output, 1) < 0 ||
            dup2(errors, 2) < 0 || chdir(start.directory.c_str()) != 0) {
            _exit(Refused);
        }
        execve(start.program.c_str(), argvPointers.data(), environmentPointers.data());
        _exit(127);
    }
    if (pid < 0) {
        return false;
    }
    tracee->pid = pid;
    waitpid(pid, &tracee->raw, 0);
    if (!WIFSTOPPED(tracee->raw)) {
        return false;
    }
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_EXITKILL));
    tracee->at = InstructionPointer(pid);
    // The runs need the debug registers, which a virtual machine may deny.
    if (ptrace(PTRACE_POKEUSER, pid, DebugRegister(0), tracee->at) != 0 ||
        ptrace(PTRACE_POKEUSER, pid, DebugRegister(7), 1L) != 0 ||
        ptrace(PTRACE_POKEUSER, pid, DebugRegister(7), 0L) != 0) {
        return false;
    }
    return true;
}

bool Stopped(const Tracee& tracee) {
    return WIFSTOPPED(tracee.raw);
}

// One stop further, as the trace counts them: a single step, or from within
// a repeating instruction to the instruction after it.
void Step(Tracee* tracee) {
    uint32_t from = tracee->at;
    if (tracee->repeat) {
        SetBreakpoint(tracee->pid, 1, from + StringInstructionLength(tracee->pid, from));
        ptrace(PTRACE_CONT, tracee->pid, nullptr, nullptr);
    } else {
        ptrace(PTRACE_SINGLESTEP, tracee->pid, nullptr, nullptr);
    }
    waitpid(tracee->pid, &tracee->raw, 0);
    if (tracee->repeat) {
        ClearBreakpoints(tracee->pid);
    }
    if (Stopped(*tracee)) {
        tracee->at = InstructionPointer(tracee->pid);
        tracee->repeat = !tracee->repeat && tracee->at == from;
    }
}

void Finish(Tracee* tracee, ProgramRun* run) {
    if (WIFEXITED(tracee->raw)) {
        run->status = WEXITSTATUS(tracee->raw);
    } else if (WIFSIGNALED(tracee->raw)) {
        run->signal = WTERMSIG(tracee->raw);
    }
}

} // namespace

namespace {

// Continues the tracee to the given start (1, 2, ...) of the instruction at
// address, or to its end.
void RunToStart(Tracee* tracee, uint32_t address, uint64_t start) {
    SetBreakpoint(tracee->pid, 0, address);
    for (uint64_t hits = 0; hits < start && Stopped(*tracee); ++hits) {
        ptrace(PTRACE_CONT, tracee->pid, nullptr, nullptr);
        waitpid(tracee->pid, &tracee->raw, 0);
    }
    if (Stopped(*tracee)) {
        ClearBreakpoints(tracee->pid);
        tracee->at = InstructionPointer(tracee->pid);
    }
}

void Discard(Tracee* tracee) {
    if (tracee->pid > 0 && Stopped(*tracee)) {
        kill(tracee->pid, SIGKILL);
        waitpid(tracee->pid, nullptr, 0);
    }
}

// Starts the program as Start does, in directory; false, with nothing left
// running, when the host refused to trace it.
bool StartIn(const ScratchDirectory& directory, const TracedStart& start, Tracee* tracee) {
    TracedStart own = start;
    own.directory = directory.path();
    if (!Start(own, tracee)) {
        Discard(tracee);
        return false;
    }
    return true;
}

// The addresses from the split's start first (0: the run's first
// instruction) up to its start last (0: the run's end), in a run of their
// own in a fresh directory; false when the run could not be started. At its
// end, *status is how it ended.
bool TracePiece(const TracedStart& start, uint32_t split, uint64_t first, uint64_t last,
                std::vector<uint32_t>* addresses, int* status) {
    ScratchDirectory directory;
    Tracee tracee;
    if (!StartIn(directory, start, &tracee)) {
        return false;
    }
    if (first != 0) {
        RunToStart(&tracee, split, first);
    }
    for (uint64_t starts = first; Stopped(tracee);) {
        if (tracee.at == split && !tracee.repeat && addresses->size() > 0 && ++starts == last) {
            break;
        }
        addresses->push_back(tracee.at);
        Step(&tracee);
    }
    Discard(&tracee);
    ProgramRun run;
    Finish(&tracee, &run);
    *status = run.status;
    return true;
}

} // namespace

bool TraceInstructions(const TracedStart& start, InstructionTrace* trace, uint32_t split) {
    *trace = {};
    // Pieces of the run between starts of the split, counted first.
    uint64_t splits = 0;
    if (split != 0) {
        ScratchDirectory directory;
        Tracee tracee;
        if (!StartIn(directory, start, &tracee)) {
            return false;
        }
        SetBreakpoint(tracee.pid, 0, split);
        while (Stopped(tracee)) {
            ptrace(PTRACE_CONT, tracee.pid, nullptr, nullptr);
            waitpid(tracee.pid, &tracee.raw, 0);
            splits += Stopped(tracee) ? 1 : 0;
        }
    }
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Each piece but the first begins at a start of the split.
    uint64_t pieces = std::max<uint64_t>(1, std::min<uint64_t>(splits, 4 * cores));
    std::vector<std::vector<uint32_t>> parts(pieces);
    std::vector<int> statuses(pieces, -1);
    std::atomic<bool> refused{false};
    std::atomic<uint64_t> next{0};
    auto work = [&] {
        for (uint64_t n; (n = next++) < pieces;) {
            uint64_t first = splits * n / pieces;
            uint64_t last = n + 1 == pieces ? 0 : splits * (n + 1) / pieces;
            if (!TracePiece(start, split, first, last, &parts[n], &statuses[n])) {
                refused = true;
            }
        }
    };
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < std::min<uint64_t>(cores, pieces); ++i) {
        workers.emplace_back(work);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    if (refused) {
        return false;
    }
    std::unordered_map<uint32_t, uint32_t> seen;
    for (const std::vector<uint32_t>& part : parts) {
        for (uint32_t address : part) {
            bool repeat = !trace->addresses.empty() && trace->addresses.back() == address &&
                          trace->starts.back() != 0;
            trace->addresses.push_back(address);
            trace->starts.push_back(repeat ? 0 : ++seen[address]);
        }
    }
    trace->status = statuses.back();
    return true;
}

SignalledRun RunSignalledAt(const TracedStart& start, const InstructionTrace& trace, size_t index,
                            int signal) {
    SignalledRun result;
    // The cheapest way there: a breakpoint that stops at every start of an
    // instruction shortly before, then single steps.
    size_t anchor = 0;
    size_t cost = index;
    for (size_t a = index + 1; a-- > (index > StepWindow ? index - StepWindow : 1);) {
        if (trace.starts[a] != 0 && trace.starts[a] + (index - a) < cost) {
            anchor = a;
            cost = trace.starts[a] + (index - a);
        }
    }
    Tracee tracee;
    if (!Start(start, &tracee)) {
        Discard(&tracee);
        return result;
    }
    if (anchor != 0) {
        RunToStart(&tracee, trace.addresses[anchor], trace.starts[anchor]);
    }
    for (size_t at = anchor; at < index && Stopped(tracee); ++at) {
        Step(&tracee);
    }
    result.reached = Stopped(tracee) && tracee.at == trace.addresses[index];
    // Handed the signal, then every signal it meets, to its end.
    int pass = signal;
    for (long stops = 0; Stopped(tracee); ++stops) {
        if (stops == StopLimit) {
            kill(tracee.pid, SIGKILL);
            result.run.timedOut = true;
        }
        ptrace(PTRACE_CONT, tracee.pid, nullptr, reinterpret_cast<void*>(static_cast<long>(pass)));
        waitpid(tracee.pid, &tracee.raw, 0);
        pass = Stopped(tracee) ? WSTOPSIG(tracee.raw) : 0;
    }
    Finish(&tracee, &result.run);
    ReadWholeFile(start.directory + "/.stdout", &result.run.output);
    ReadWholeFile(start.directory + "/.stderr", &result.run.errors);
    return result;
}
