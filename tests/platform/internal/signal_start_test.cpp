// The signals as the start sets them up, in a real process: the signal
// stack's guard page, a file-size limit that fails the write instead of
// ending the program, fault signals the parent blocked.
#include "tests/helpers/encoder_run.h"
#include "tests/helpers/failure_plan.h"
#include "tests/helpers/files.h"
#include "tests/helpers/run_program.h"
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

namespace {

// A handler that outgrew the signal stack must fault on a guard page, not
// overwrite the program's data that lies below the stack.
TEST(SignalStack, HasAGuardPageBelowIt) {
    ProgramRun run =
        RunProgram(PLATFORM_PROBE, {}, WithEnvironment({"PROBE_ACTION=alternate-stack"}));
    EXPECT_EQ(run.errors, "size=65536 below=---p bottom=rw-p\n");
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

} // namespace
