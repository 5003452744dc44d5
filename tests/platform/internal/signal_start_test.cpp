// The signals as the start sets them up, in a real process: the signal
// stack's guard page, a file-size limit that fails the write instead of
// ending the program, fault signals the parent blocked.
#include "tests/helpers/encoder_run.h"
#include "tests/helpers/failure_plan.h"
#include "tests/helpers/files.h"
#include "tests/helpers/run_program.h"
#include "tests/platform/platform_test_support.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// A handler that outgrew the signal stack must fault on a guard page, not
// overwrite the program's data that lies below the stack: the page below is
// mapped without write access (the read-only data, or a guard).
TEST(SignalStack, HasAGuardPageBelowIt) {
    ProgramRun run =
        RunProgram(PLATFORM_PROBE, {}, WithEnvironment({"PROBE_ACTION=alternate-stack"}));
    const std::string size = "size=65536 below=";
    ASSERT_EQ(run.errors.rfind(size, 0), 0u) << run.errors;
    std::string below = run.errors.substr(size.size(), 4);
    EXPECT_TRUE(below == "r--p" || below == "---p") << run.errors;
    EXPECT_EQ(run.errors.substr(size.size() + 4), " bottom=rw-p\n");
}

// The same in the shipped programs, which their own layout places: the
// segment of the signal stack lies right above one that cannot be written.
TEST(SignalStack, HasAGuardPageBelowItInTheShippedPrograms) {
    for (const char* program : {ENCODER_PROGRAM, ENCODER_TESTING_PROGRAM}) {
        std::string file;
        ASSERT_TRUE(ReadWholeFile(program, &file)) << program;
        const char* base = file.data();
        const Elf32_Ehdr* header = reinterpret_cast<const Elf32_Ehdr*>(base);
        const Elf32_Phdr* segments = reinterpret_cast<const Elf32_Phdr*>(base + header->e_phoff);
        const Elf32_Shdr* sections = reinterpret_cast<const Elf32_Shdr*>(base + header->e_shoff);
        Elf32_Addr stack = 0;
        for (int i = 0; i < header->e_shnum; ++i) {
            if (sections[i].sh_type != SHT_SYMTAB) {
                continue;
            }
            const Elf32_Sym* symbols =
                reinterpret_cast<const Elf32_Sym*>(base + sections[i].sh_offset);
            const char* names = base + sections[sections[i].sh_link].sh_offset;
            for (size_t k = 0; k < sections[i].sh_size / sizeof(Elf32_Sym); ++k) {
                if (std::string(names + symbols[k].st_name) ==
                    "_ZN12_GLOBAL__N_114alternateStackE") {
                    stack = symbols[k].st_value;
                }
            }
        }
        ASSERT_NE(stack, 0u) << program;
        const Elf32_Phdr* below = nullptr;
        for (int i = 0; i < header->e_phnum; ++i) {
            const Elf32_Phdr& segment = segments[i];
            Elf32_Addr end = (segment.p_vaddr + segment.p_memsz + 4095) & ~4095u;
            if (segment.p_type == PT_LOAD && segment.p_vaddr < stack && end == stack) {
                below = &segment;
            }
        }
        ASSERT_NE(below, nullptr) << program << ": no segment ends right below the stack";
        EXPECT_EQ(below->p_flags & PF_W, 0u) << program;
    }
}

// The start catches the fault signals and the interrupt, but not SIGTRAP:
// that is caught only once an interrupt is held, for its single steps
// (interrupt_hold_test.cpp); a breakpoint ends the process by SIGTRAP either
// way (fault_program_test.cpp, "breakpoint").
TEST(SignalStart, CatchesEveryFaultSignalButTheStepTrapAtTheStart) {
    ProgramRun run =
        RunProgram(PLATFORM_PROBE, {}, WithEnvironment({"PROBE_ACTION=signal-actions"}));
    EXPECT_EQ(run.errors, std::string("Segmentation fault=caught Bus error=caught ") +
                              "Floating point exception=caught Illegal instruction=caught " +
                              "Trace/breakpoint trap=default Interrupt=caught\n");
}

// Runs the encoder with RLIMIT_FSIZE at bytes: a started program inherits
// the limit. The test process itself writes no file meanwhile.
EncoderRun RunWithFileSizeLimit(rlim_t bytes, const std::string& program,
                                const std::vector<std::string>& words,
                                const ProgramOptions& options = {}) {
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    EncoderRun encoder = RunEncoder(program, "x.txt", words, options);
    setrlimit(RLIMIT_FSIZE, &saved);
    return encoder;
}

TEST(HostConditions, AWritePastTheFileSizeLimitEndsWithStatusTwo) {
    for (rlim_t limit : {0, 4}) {
        ProgramRun run = RunWithFileSizeLimit(limit, ENCODER_PROGRAM, {"hello", "world"}).run;
        EXPECT_EQ(run.signal, 0) << "limit " << limit;
        EXPECT_EQ(run.status, 2) << "limit " << limit;
        EXPECT_EQ(run.output, "");
    }
}

TEST(HostConditions, AReportPastTheFileSizeLimitStillEndsWithTheRunTimeError) {
    ScratchDirectory scratch;
    ProgramOptions options = WithEnvironment({FailurePlan({FaultEntry("CreateFileA", 1)})});
    options.stdoutPath = scratch / "report.txt";
    ProgramRun run = RunWithFileSizeLimit(0, ENCODER_TESTING_PROGRAM, {"x"}, options).run;
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 216);
}

// A parent may block signals before it starts the program; the mask is
// inherited across exec.
TEST(HostConditions, FaultSignalsTheParentBlockedStillBecomeRunTimeErrors) {
    sigset_t faults, saved;
    sigemptyset(&faults);
    for (int signal : {SIGSEGV, SIGFPE, SIGILL, SIGBUS, SIGTRAP}) {
        sigaddset(&faults, signal);
    }
    pthread_sigmask(SIG_BLOCK, &faults, &saved);
    ProgramRun run = RunEncoder(ENCODER_TESTING_PROGRAM, "o.txt", {"x"},
                                WithEnvironment({FailurePlan({FaultEntry("WriteFile", 1)})}))
                         .run;
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 216);
    EXPECT_EQ(run.output.rfind("Runtime error 216 at ", 0), 0u) << run.output;
}

// A report written to a pipe nobody reads fails as on Windows; the program
// still ends with its run-time error, whatever the parent left SIGPIPE at.
TEST(HostConditions, AReportIntoAPipeNobodyReadsStillEndsWithTheRunTimeError) {
    for (bool parentBlocks : {false, true}) {
        SCOPED_TRACE(parentBlocks ? "SIGPIPE blocked by the parent" : "SIGPIPE at its default");
        ScratchDirectory scratch;
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
        sigset_t mask;
        sigemptyset(&mask);
        if (parentBlocks) {
            sigaddset(&mask, SIGPIPE);
        }
        posix_spawnattr_setsigmask(&attributes, &mask);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        std::string program = ENCODER_TESTING_PROGRAM;
        std::string out = scratch / "o.txt";
        std::string word = "x";
        char* argv[] = {program.data(), out.data(), word.data(), nullptr};
        char plan[] = "ENCODER_FAIL=CreateFileA:1:fault";
        char* environment[] = {plan, nullptr};
        pid_t child;
        ASSERT_EQ(posix_spawn(&child, argv[0], &actions, &attributes, argv, environment), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        close(ends[1]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_FALSE(WIFSIGNALED(status)) << "signal " << WTERMSIG(status);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 216);
    }
}

} // namespace
