// Standard handles and the end of the process, in a real process.
#include "helpers/files.h"
#include "helpers/run_program.h"
#include "platform_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StandardHandles, AMissingStandardOutputIsNullAndRefusesWrites) {
    ProgramRun run = RunProgram(PLATFORM_PROBE, {}, WithEnvironment({"PROBE_ACTION=stdout"}, true));
    EXPECT_EQ(run.errors, "handle=null write=0 error=6\n");
}

TEST(StandardHandles, APresentStandardOutputTakesWrites) {
    ProgramRun run = RunProgram(PLATFORM_PROBE, {}, WithEnvironment({"PROBE_ACTION=stdout"}));
    EXPECT_EQ(run.output, "x");
    EXPECT_EQ(run.errors, "handle=set write=1 error=0\n");
}

TEST(StandardHandles, AFileOpenedLaterDoesNotBecomeTheMissingStandardOutput) {
    ScratchDirectory scratch;
    ProgramRun run = RunProgram(
        PLATFORM_PROBE, {},
        WithEnvironment({"PROBE_ACTION=stdout-after-file", "PROBE_FILE=" + (scratch / "f.txt")},
                        true));
    EXPECT_EQ(run.errors, "handle=null write=0 error=6\n");
    std::string content;
    ASSERT_TRUE(ReadWholeFile(scratch / "f.txt", &content));
    EXPECT_EQ(content, "file\n");
}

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

TEST(ExitProcess, EndsWithTheStatus) {
    for (int status : {0, 1, 2, 126, 216, 255}) {
        ProgramRun run = RunProgram(PLATFORM_PROBE, {},
                                    WithEnvironment({"PROBE_STATUS=" + std::to_string(status)}));
        EXPECT_EQ(run.status, status);
        EXPECT_EQ(run.errors, "") << "nothing is printed without ENCODER_PROBE";
    }
}

} // namespace
