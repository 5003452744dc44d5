// Undefined behaviour in the runtime's code, in a real process. In the
// sanitizer build each planted fault ends the program at once by SIGILL:
// no report line, no clean-up, nothing written. In the other builds the
// same code carries no check and runs on to its normal end, which is how the
// product keeps no trace of them.
#include <gtest/gtest.h>

#include <signal.h>

#include "tests/helpers/run_program.h"

namespace {

class PlantedTrapTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PlantedTrapTest, EndsTheProcessOnlyWhereTheChecksAreBuiltIn) {
    ProgramRun run = RunProgram(TRAP_PROGRAM, {GetParam()});
    EXPECT_EQ(run.errors, "");
    if (ENCODER_RUNTIME_TRAPS) {
        EXPECT_EQ(run.signal, SIGILL);
        EXPECT_EQ(run.output, "");
    } else {
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, "cleanup\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Plants, PlantedTrapTest,
                         ::testing::Values("shift", "overflow", "bounds", "misaligned",
                                           "pointer_wrap"));

TEST(PlantedTrapTest, AnUnknownPlantIsRefused) {
    ProgramRun run = RunProgram(TRAP_PROGRAM, {"none"});
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 3);
}

} // namespace
