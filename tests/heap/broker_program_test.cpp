// The real program's binding: its first allocation registers the broker
// class, and every later one goes straight to its heap.
#include "tests/helpers/encoder_run.h"
#include "tests/helpers/encoding.h"
#include "tests/helpers/failure_plan.h"
#include "tests/helpers/probe_report.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    std::vector<std::string> fail; // the failure plan's entries
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class ProgramBindingTest : public testing::TestWithParam<Case> {};

// The program allocates for every token it reads, several times over; one
// lookup in all shows that only the first allocation binds. A refused
// registration leaves it on its own heap, with the same result.
TEST_P(ProgramBindingTest, OneLookupAndOneRegistrationForTheWholeRun) {
    ProgramOptions options;
    options.environment = {"ENCODER_PROBE=1"};
    if (!GetParam().fail.empty()) {
        options.environment.push_back(FailurePlan(GetParam().fail));
    }
    EncoderRun outcome =
        RunEncoder(ENCODER_TESTING_PROGRAM, "out.txt", {"hello", "big", "world"}, options);
    const ProgramRun& run = outcome.run;
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    ProbeReport probe = ParseProbeReport(run.errors);
    EXPECT_EQ(probe.CallsOf("GetClassInfoA"), 1u) << run.errors;
    EXPECT_EQ(probe.CallsOf("RegisterClassA"), 1u) << run.errors;
    EXPECT_GE(probe.CallsOf("GetModuleHandleA"), 1u) << run.errors;
    ASSERT_TRUE(outcome.written);
    EXPECT_EQ(outcome.file, ExpectedFile("hello big world"));
}

INSTANTIATE_TEST_SUITE_P(Registration, ProgramBindingTest,
                         testing::Values(Case{"Registered", {}},
                                         Case{"Refused", {FailEntry("RegisterClassA", 1, 8)}}),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
