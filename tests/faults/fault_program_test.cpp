// Real faults in real processes: each row runs the fault program with one
// fault and checks how the process ended, what it wrote, and that the
// report's offset names the function that faulted in the binary's symbols.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/helpers/elf_symbols.h"
#include "tests/helpers/failure_plan.h"
#include "tests/helpers/files.h"
#include "tests/helpers/report_line.h"
#include "tests/helpers/run_program.h"

namespace {

struct FaultCase {
    const char* fault;
    int status;           // the exit status; 0 with a signal
    int signal;           // the signal the process dies by, else 0
    const char* cleanups; // what the clean-ups wrote before the report
    const char* function; // the function the report names; "" for no report; "*" any
    int opcode = -1;      // the first byte of the instruction it points at, when fixed
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.fault;
}

const FaultCase Cases[] = {
    {"null-write", 216, 0, "", "FaultNullWrite"},
    // Execution sent to address 0: the location is 0, so no report.
    {"call-null", 216, 0, "", ""},
    {"int-divide", 200, 0, "", "FaultIntDivide", 0xF7},
    {"int-divide-memory", 200, 0, "", "FaultIntDivideMemory", 0xF7},
    {"quotient-overflow", 215, 0, "", "FaultQuotientOverflow", 0xF7},
    // Reported where the division was, not where the x87 noticed it.
    {"float-divide", 200, 0, "", "FaultFloatDivide", 0xDE},
    {"float-overflow", 205, 0, "", "FaultFloatOverflow", 0xDD},
    {"float-invalid", 207, 0, "", "FaultFloatInvalid", 0xDE},
    {"float-stack", 207, 0, "", "FaultFloatStack", 0xD9},
    {"float-denormal", 206, 0, "", "FaultFloatDenormal", 0xDD},
    {"float-underflow", 206, 0, "", "FaultFloatUnderflow", 0xDD},
    {"float-inexact", 207, 0, "", "FaultFloatInexact", 0xDE},
    {"stack-overflow", 202, 0, "", "Recurse"},
    {"stack-overflow-wide", 202, 0, "", "RecurseWide"},
    // The stack's own range decides, not the stack pointer.
    {"push-into-code", 216, 0, "", "FaultPushIntoCode", 0x6A},
    {"push-near-null", 216, 0, "", "FaultPushNearNull", 0x6A},
    // Only a page that is not there is the stack failing to grow: code run on
    // the stack (a no-execute fault) and a write to a read-only page of it
    // are access violations.
    {"stack-execute", 216, 0, "", "*"},
    {"stack-read-only", 216, 0, "", "FaultStackReadOnly"},
    {"write-between-mappings", 216, 0, "", "FaultWriteBetweenMappings"},
    {"into", 215, 0, "", "FaultInto", 0xCE},
    {"bound", 201, 0, "", "FaultBound", 0x62},
    {"hlt", 218, 0, "", "FaultHalt", 0xF4},
    {"port-input", 218, 0, "", "FaultPortInput", 0xE4},
    {"interrupt", 217, 0, "", "RaiseInterrupt"},
    // A language exception reports ExceptionInformation[0], none without it.
    {"language-0", 217, 0, "", ""},
    {"language-1", 217, 0, "", "RaiseLanguageException"},
    {"language-2", 217, 0, "", "RaiseLanguageException"},
    // Outside the table: left to the host, which ends the process by signal.
    {"breakpoint", 0, SIGTRAP, "", ""},
    {"illegal", 0, SIGILL, "", ""},
    {"foreign-exception", 0, SIGABRT, "", ""},
    {"no-frame", 0, SIGSEGV, "", ""},
    // Open clean-ups run newest first, before the report; a region left
    // normally ran its clean-up then and is gone.
    {"regions-fault", 216, 0, "inner\nouter\n", "FaultNullWrite"},
    {"regions-language", 217, 0, "inner\nouter\n", "RaiseLanguageException"},
    {"region-left", 216, 0, "inner\nouter\n", "FaultNullWrite"},
    // Ending directly runs none of them.
    {"regions-terminate", 1, 0, "", ""},
    {"regions-heap-error", 204, 0, "", "*"},
    // A handler of the program's own resumes after the fault.
    {"resume", 0, 0, "resumed\n", ""},
};

class FaultProgramTest : public ::testing::TestWithParam<FaultCase> {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LoadProgramImage(FAULT_PROGRAM, &image)); }
    static ProgramImage image;
};

ProgramImage FaultProgramTest::image;

TEST_P(FaultProgramTest, EndsAsTheFaultDemands) {
    const FaultCase& c = GetParam();
    ProgramRun run = RunProgram(FAULT_PROGRAM, {c.fault});
    EXPECT_EQ(run.signal, c.signal);
    if (c.signal == 0) {
        EXPECT_EQ(run.status, c.status);
    }
    EXPECT_EQ(run.errors, "");
    std::string cleanups = c.cleanups;
    ASSERT_EQ(run.output.substr(0, cleanups.size()), cleanups) << run.output;
    std::string rest = run.output.substr(cleanups.size());
    if (std::string(c.function).empty()) {
        EXPECT_EQ(rest, "");
        return;
    }
    ReportLine report;
    ASSERT_TRUE(ParseReportLine(rest, &report)) << rest;
    EXPECT_EQ(report.number, c.status);
    if (std::string(c.function) != "*") {
        uint32_t address = image.codeStart + report.offset;
        EXPECT_EQ(FunctionAt(image, address), c.function) << "offset " << std::hex << report.offset;
        if (c.opcode >= 0) {
            EXPECT_EQ(CodeByteAt(image, address), c.opcode)
                << "offset " << std::hex << report.offset;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultProgramTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             std::string name = info.param.fault;
                             for (char& c : name) {
                                 if (c == '-') {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

// Windows resumes the unwinding code at the place it names, with the stack
// as the call left it: that place must be the one right after the call.
TEST(FaultProgramUnwindTest, UnwindGoesOnRightAfterItsCall) {
    ProgramImage image;
    ASSERT_TRUE(LoadProgramImage(FAULT_PROGRAM, &image));
    ProgramRun run = RunProgram(FAULT_PROGRAM, {"unwind-target"});
    EXPECT_EQ(run.status, 216);
    std::smatch match;
    static const std::regex line("^target ([0-9A-F]{8})\n");
    ASSERT_TRUE(std::regex_search(run.output, match, line)) << run.output;
    uint32_t target = image.codeStart + static_cast<uint32_t>(std::stoul(match[1], nullptr, 16));
    EXPECT_EQ(FunctionAt(image, target),
              "TopLevelFaultHandler(EXCEPTION_RECORD*, void*, CONTEXT*, void*)");
    // The two bytes before it are a call through a register.
    EXPECT_EQ(CodeByteAt(image, target - 2), 0xFF);
    EXPECT_EQ(CodeByteAt(image, target - 1) & 0xF8, 0xD0);
}

// The faults whose number the faulting instruction decides (a privileged
// instruction, a quotient too large, a divisor in memory) keep their number
// when the process has no descriptor left to open.
TEST(FaultProgramDescriptorLimitTest, DecodedFaultsKeepTheirNumberWithNoDescriptorFree) {
    if (SANITIZER_BUILD) {
        GTEST_SKIP() << "the sanitizers' start needs descriptors of its own";
    }
    ProgramImage image;
    ASSERT_TRUE(LoadProgramImage(FAULT_PROGRAM, &image));
    for (const FaultCase& c : Cases) {
        std::string fault = c.fault;
        if (fault != "hlt" && fault != "port-input" && fault != "quotient-overflow" &&
            fault != "int-divide-memory" && fault != "int-divide") {
            continue;
        }
        // Descriptors 0, 1 and 2 use up a limit of 3.
        ProgramRun run = RunProgram("/usr/bin/prlimit", {"--nofile=3", FAULT_PROGRAM, c.fault});
        EXPECT_EQ(run.signal, 0) << fault;
        EXPECT_EQ(run.status, c.status) << fault;
        ReportLine report;
        ASSERT_TRUE(ParseReportLine(run.output, &report)) << fault << ": " << run.output;
        EXPECT_EQ(FunctionAt(image, image.codeStart + report.offset), c.function) << fault;
    }
}

// A stack overflow stays one whatever the environment above the stack
// holds: the stack's range counts from its real top.
TEST(FaultProgramStackTest, WideFramesOverflowWhateverTheEnvironment) {
    ProgramImage image;
    ASSERT_TRUE(LoadProgramImage(FAULT_PROGRAM, &image));
    for (size_t size : {size_t{0}, size_t{4096}, size_t{128 * 1024}, size_t{256 * 1024}}) {
        for (const char* fault : {"stack-overflow", "stack-overflow-wide"}) {
            ProgramOptions options;
            // In entries of 32 KiB: the kernel takes at most 128 KiB in one.
            for (size_t i = 0; i < size / 32768; ++i) {
                options.environment.push_back("BULK" + std::to_string(i) + "=" +
                                              std::string(32768, 'e'));
            }
            if (size % 32768 != 0) {
                options.environment.push_back("BULK=" + std::string(size % 32768, 'e'));
            }
            ProgramRun run = RunProgram(FAULT_PROGRAM, {fault}, options);
            EXPECT_EQ(run.signal, 0) << fault << ", environment " << size;
            EXPECT_EQ(run.status, 202) << fault << ", environment " << size;
        }
    }
}

// A stack overflow is one at every stack limit, from 64 KiB to beyond the
// address space and none at all (then the stack reaches down to the nearest
// mapping below it), for small and wide frames, whatever touches a frame
// first: the pushes of the next call, a byte in its middle, or probes page
// by page from its top. The limit is the one the program starts with, so
// that the kernel lays out its memory for it. ulimit -s takes KiB.
TEST(FaultProgramStackTest, OverflowsAtEveryLimitFrameAndStyle) {
    if (SANITIZER_BUILD) {
        GTEST_SKIP() << "the sanitizers' shadow memory takes much of the address space";
    }
    ProgramImage image;
    ASSERT_TRUE(LoadProgramImage(FAULT_PROGRAM, &image));
    const uint64_t KiB = 1024;
    const std::string limits[] = {std::to_string(64 * KiB),
                                  std::to_string(1024 * KiB),
                                  std::to_string(8192 * KiB),
                                  std::to_string(1024 * 1024 * KiB),
                                  std::to_string(2000000 * KiB),
                                  std::to_string(3 * 1024 * 1024 * KiB),
                                  std::to_string(3000000000 * KiB),
                                  std::to_string(4294967294 * KiB),
                                  "unlimited"};
    const char* frames[] = {"256", "16384", "262144", "1044480"};
    const char* styles[] = {"stack-call", "stack-middle", "stack-probe"};
    for (const std::string& limit : limits) {
        for (const char* frame : frames) {
            for (const char* style : styles) {
                SCOPED_TRACE(std::string(style) + ", frames of " + frame + ", limit " + limit);
                ProgramRun run = RunProgram("/usr/bin/prlimit",
                                            {"--stack=" + limit, FAULT_PROGRAM, style, frame});
                EXPECT_EQ(run.signal, 0);
                EXPECT_EQ(run.status, 202);
                ReportLine report;
                ASSERT_TRUE(ParseReportLine(run.output, &report)) << run.output << run.errors;
                EXPECT_EQ(FunctionAt(image, image.codeStart + report.offset), "StackDescend");
            }
        }
    }
    // The reach is asked of the kernel without a descriptor: the same with
    // none free (descriptors 0, 1 and 2 use up a limit of 3).
    ProgramRun run = RunProgram("/usr/bin/prlimit", {"--nofile=3", "--stack=unlimited",
                                                     FAULT_PROGRAM, "stack-middle", "262144"});
    EXPECT_EQ(run.status, 202) << "with no descriptor free";
}

// At every limit an access out of the stack's reach, or one that is no
// growing of it, stays an access violation: the null page, code, between
// other mappings; code run on the stack, a read-only page of it.
TEST(FaultProgramStackTest, OtherFaultsStayAccessViolationsAtEveryLimit) {
    if (SANITIZER_BUILD) {
        GTEST_SKIP() << "the sanitizers' shadow memory takes much of the address space";
    }
    ProgramImage image;
    ASSERT_TRUE(LoadProgramImage(FAULT_PROGRAM, &image));
    const char* limits[] = {"65536", "8388608", "3221225472", "unlimited"};
    const char* faults[] = {"null-write",     "push-into-code",
                            "push-near-null", "write-between-mappings",
                            "stack-execute",  "stack-read-only"};
    for (const char* limit : limits) {
        for (const char* fault : faults) {
            SCOPED_TRACE(std::string(fault) + ", limit " + limit);
            ProgramRun run = RunProgram("/usr/bin/prlimit",
                                        {std::string("--stack=") + limit, FAULT_PROGRAM, fault});
            EXPECT_EQ(run.signal, 0);
            EXPECT_EQ(run.status, 216);
            ReportLine report;
            EXPECT_TRUE(ParseReportLine(run.output, &report)) << run.output << run.errors;
        }
    }
}

// An interrupt the parent ignored (a program in the background of a shell)
// stays ignored; one it blocked waits, pending, and the program runs to its
// end either way.
TEST(FaultProgramInterruptTest, IgnoredOrBlockedInterruptLeavesTheRunAlone) {
    for (bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "blocked by the parent" : "ignored by the parent");
        struct sigaction ignore = {}, previous;
        ignore.sa_handler = SIG_IGN;
        sigset_t interrupt, saved;
        sigemptyset(&interrupt);
        sigaddset(&interrupt, SIGINT);
        if (blocked) {
            ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &interrupt, &saved), 0);
        } else {
            ASSERT_EQ(sigaction(SIGINT, &ignore, &previous), 0);
        }
        ProgramRun run = RunProgram(FAULT_PROGRAM, {"interrupt"});
        if (blocked) {
            pthread_sigmask(SIG_SETMASK, &saved, nullptr);
        } else {
            sigaction(SIGINT, &previous, nullptr);
        }
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, "");
    }
}

// An interrupt that comes between the layer's installing its handler and its
// putting the parent's SIG_IGN back is still ignored: the program is
// stopped (ptrace) right after the call that installs the handler, given
// the interrupt, and let go.
TEST(FaultProgramInterruptTest, AnIgnoredInterruptInTheMidstOfTheStartIsIgnored) {
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGINT, SIG_IGN);
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(125);
        }
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        execl(FAULT_PROGRAM, FAULT_PROGRAM, "none", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    int raw = 0;
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);
    if (WIFEXITED(raw) && WEXITSTATUS(raw) == 125) {
        GTEST_SKIP() << "ptrace is not allowed here";
    }
    ASSERT_TRUE(WIFSTOPPED(raw)) << "stopped at its exec";
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD));
    bool entering = true, sent = false;
    while (!sent) {
        ASSERT_EQ(ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr), 0);
        ASSERT_EQ(waitpid(pid, &raw, 0), pid);
        ASSERT_TRUE(WIFSTOPPED(raw)) << "the program ended before it installed its handler";
        if (WSTOPSIG(raw) != (SIGTRAP | 0x80)) {
            continue;
        }
        user_regs_struct registers;
        ptrace(PTRACE_GETREGS, pid, nullptr, &registers);
        // rt_sigaction(SIGINT, ...), as it returns.
        if (!entering && registers.orig_eax == 174 && registers.ebx == SIGINT) {
            kill(pid, SIGINT);
            sent = true;
        }
        entering = !entering;
    }
    // Let go at the call's return: the interrupt is delivered right there.
    ASSERT_EQ(ptrace(PTRACE_DETACH, pid, nullptr, nullptr), 0);
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);
    EXPECT_TRUE(WIFEXITED(raw)) << "died by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
    if (WIFEXITED(raw)) {
        EXPECT_EQ(WEXITSTATUS(raw), 0);
    }
}

// The calls of the start a test refuses.
constexpr long SignalActionCall = 174; // rt_sigaction
constexpr long SignalStackCall = 186;  // sigaltstack

// Runs the fault program with one fault, refusing the start's first call
// of that number (for rt_sigaction, the one for signal): ptrace skips it
// and makes it fail with EINVAL. The wait status, or -1 when ptrace is not
// allowed here.
int RunWithCallRefused(long call, int signal, const char* fault) {
    pid_t pid = fork();
    if (pid == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(125);
        }
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        execl(FAULT_PROGRAM, FAULT_PROGRAM, fault, static_cast<char*>(nullptr));
        _exit(127);
    }
    int raw = 0;
    if (pid < 0 || waitpid(pid, &raw, 0) != pid || !WIFSTOPPED(raw)) {
        return -1;
    }
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD));
    bool entering = true, skipped = false;
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr) != 0 || waitpid(pid, &raw, 0) != pid ||
            !WIFSTOPPED(raw)) {
            kill(pid, SIGKILL);
            waitpid(pid, &raw, 0);
            return -1;
        }
        if (WSTOPSIG(raw) != (SIGTRAP | 0x80)) {
            continue;
        }
        user_regs_struct registers;
        ptrace(PTRACE_GETREGS, pid, nullptr, &registers);
        if (skipped) {
            // The skipped call's return: it failed.
            registers.eax = -EINVAL;
            ptrace(PTRACE_SETREGS, pid, nullptr, &registers);
            break;
        }
        if (entering && registers.orig_eax == call &&
            (call != SignalActionCall || static_cast<int>(registers.ebx) == signal)) {
            registers.orig_eax = -1; // no call at all
            ptrace(PTRACE_SETREGS, pid, nullptr, &registers);
            skipped = true;
        }
        entering = !entering;
    }
    ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
    if (waitpid(pid, &raw, 0) != pid) {
        return -1;
    }
    return raw;
}

// A handler the kernel refuses at the start leaves its kind of fault to the
// host: the process ends by that signal's default action, without a report,
// as for an exception outside the table. The other kinds keep their numbers.
// Without the alternate stack only a stack overflow, which leaves the
// handler no room, ends so.
TEST(FaultProgramStartTest, AHandlerTheKernelRefusesLeavesItsFaultsToTheHost) {
    struct Case {
        long call;
        int refused;
        const char* fault;
        int signal; // the signal it dies by, else 0
        int status;
    };
    const Case cases[] = {
        {SignalActionCall, SIGSEGV, "null-write", SIGSEGV, 0},
        {SignalActionCall, SIGSEGV, "int-divide", 0, 200},
        {SignalActionCall, SIGFPE, "int-divide", SIGFPE, 0},
        {SignalActionCall, SIGFPE, "null-write", 0, 216},
        {SignalActionCall, SIGINT, "interrupt", SIGINT, 0},
        {SignalActionCall, SIGINT, "null-write", 0, 216},
        {SignalStackCall, 0, "stack-overflow", SIGSEGV, 0},
        {SignalStackCall, 0, "null-write", 0, 216},
    };
    for (const Case& c : cases) {
        // The sanitizers' runtime asks for the alternate stack itself and
        // stops when the kernel refuses it.
        if (SANITIZER_BUILD && c.call == SignalStackCall) {
            continue;
        }
        SCOPED_TRACE(std::string(c.fault) + " with call " + std::to_string(c.call) + " (" +
                     std::to_string(c.refused) + ") refused");
        int raw = RunWithCallRefused(c.call, c.refused, c.fault);
        if (raw == -1 || (WIFEXITED(raw) && WEXITSTATUS(raw) == 125)) {
            GTEST_SKIP() << "ptrace is not allowed here";
        }
        if (c.signal != 0) {
            ASSERT_TRUE(WIFSIGNALED(raw)) << "exit status " << WEXITSTATUS(raw);
            EXPECT_EQ(WTERMSIG(raw), c.signal);
        } else {
            ASSERT_TRUE(WIFEXITED(raw)) << "signal " << WTERMSIG(raw);
            EXPECT_EQ(WEXITSTATUS(raw), c.status);
        }
    }
}

// The x87 unit as the process ends, written by the program's last step: the
// start-up control word (64-bit precision, round to nearest, invalid
// operation, zero divide and overflow unmasked), and the same word after a
// fault, whatever the faulting code had loaded, with no exception pending.
// The unit reads its reserved bit 6 back as 1.
TEST(FaultProgramFpuTest, EndsWithTheStartUpControlWordAfterAFaultToo) {
    struct Case {
        const char* fault;
        int status;
    };
    const Case cases[] = {{"none", 0},
                          {"foreign-control-word", 216},
                          {"float-underflow", 206},
                          {"float-overflow", 205},
                          {"float-divide", 200},
                          {"stack-overflow", 202}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ProgramRun run = RunProgram(FAULT_PROGRAM, {c.fault, "fpu"});
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.status, c.status);
        std::smatch match;
        static const std::regex line("fpu ([0-9A-F]{4}) ([0-9A-F]{4})\n$");
        ASSERT_TRUE(std::regex_search(run.output, match, line)) << run.output;
        unsigned long control = std::stoul(match[1], nullptr, 16);
        EXPECT_EQ(control & ~0x40ul, 0x1332ul) << "control word " << match[1];
        EXPECT_EQ(match[2], "0000") << "status word";
    }
}

// With no standard output the report cannot be written: the status remains,
// whether the fault is the fault program's own or one the failure switch
// makes inside the encoder.
TEST(ClosedStandardOutputTest, LeavesTheStatus) {
    struct Case {
        const char* name;
        const char* program;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
    };
    const Case cases[] = {
        {"fault program", FAULT_PROGRAM, {"null-write"}, {}},
        {"encoder",
         ENCODER_TESTING_PROGRAM,
         {"out.txt", "hello"},
         {FailurePlan({FaultEntry("CreateFileA", 1)})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory directory;
        ProgramOptions options;
        options.directory = directory.path();
        options.environment = c.environment;
        options.closeStdout = true;
        ProgramRun run = RunProgram(c.program, c.arguments, options);
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.status, 216);
        EXPECT_EQ(run.errors, "");
    }
}

} // namespace
