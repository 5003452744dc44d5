// The real program under conditions an unusual but ordinary host hands it:
// a file-size limit, fault signals its parent blocked, program names that
// are empty or hold a double quote.
#include "helpers/files.h"
#include "platform_test_support.h"
#include "program/encoding.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Runs the program with RLIMIT_FSIZE at bytes: a started program inherits
// the limit. The test process itself writes no file meanwhile.
ProgramRun RunWithFileSizeLimit(rlim_t bytes, const std::string& program,
                                const std::vector<std::string>& arguments,
                                const ProgramOptions& options = {}) {
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    ProgramRun run = RunProgram(program, arguments, options);
    setrlimit(RLIMIT_FSIZE, &saved);
    return run;
}

TEST(HostConditions, AWritePastTheFileSizeLimitEndsWithStatusTwo) {
    for (rlim_t limit : {0, 4}) {
        ScratchDirectory scratch;
        std::string out = scratch / "x.txt";
        ProgramRun run = RunWithFileSizeLimit(limit, ENCODER_PROGRAM, {out, "hello", "world"});
        EXPECT_EQ(run.signal, 0) << "limit " << limit;
        EXPECT_EQ(run.status, 2) << "limit " << limit;
        EXPECT_EQ(run.output, "");
    }
}

TEST(HostConditions, AReportPastTheFileSizeLimitStillEndsWithTheRunTimeError) {
    ScratchDirectory scratch;
    ProgramOptions options = WithEnvironment({"ENCODER_FAIL=CreateFileA:1:fault"});
    options.stdoutPath = scratch / "report.txt";
    ProgramRun run =
        RunWithFileSizeLimit(0, ENCODER_TESTING_PROGRAM, {scratch / "o.txt", "x"}, options);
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
    ScratchDirectory scratch;
    ProgramRun run = RunProgram(ENCODER_TESTING_PROGRAM, {scratch / "o.txt", "x"},
                                WithEnvironment({"ENCODER_FAIL=WriteFile:1:fault"}));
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

// The program's own token stays one token whatever argv[0] is: the
// executable's path stands in where argv[0] would vanish or swallow the
// arguments after it.
TEST(HostConditions, AnEmptyOrQuotedProgramNameLeavesEveryArgumentInPlace) {
    for (const char* name : {"", "my\"prog", "\"", "two words\"", "plain name"}) {
        ScratchDirectory scratch;
        ProgramOptions options;
        options.directory = scratch.path();
        ProgramRun run = RunProgram(
            "/bin/bash", {"-c", "exec -a \"$1\" \"$0\" out.txt hello world", ENCODER_PROGRAM, name},
            options);
        EXPECT_EQ(run.status, 0) << "argv[0] " << name;
        std::string file;
        EXPECT_TRUE(ReadWholeFile(scratch / "out.txt", &file)) << "argv[0] " << name;
        EXPECT_EQ(file, ExpectedFile("hello world")) << "argv[0] " << name;
        EXPECT_FALSE(FileExists(scratch / "hello")) << "argv[0] " << name;
    }
}

} // namespace
