// ExitProcess ends the process with the status, in a real process.
#include "tests/helpers/run_program.h"
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(ExitProcess, EndsWithTheStatus) {
    for (int status : {0, 1, 2, 126, 216, 255}) {
        ProgramRun run = RunProgram(PLATFORM_PROBE, {},
                                    WithEnvironment({"PROBE_STATUS=" + std::to_string(status)}));
        EXPECT_EQ(run.status, status);
        EXPECT_EQ(run.errors, "") << "nothing is printed without ENCODER_PROBE";
    }
}

} // namespace
