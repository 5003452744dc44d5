// The standard handles, in a real process.
#include "tests/helpers/files.h"
#include "tests/helpers/run_program.h"
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Runs the probe program as a child process and checks the line it prints on standard error about
// its standard output. Where WithEnvironment is passed true, the handle must be null and the write
// must fail; otherwise the write must succeed and arrive in the output.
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
    // Exactly this text: bytes meant for standard output would show here if the file had taken its
    // place.
    EXPECT_EQ(content, "file\n");
}

} // namespace
