// The heap in the real program: a refused region ends the run with 203 and
// its report, and regions go back as soon as they are wholly free.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/helpers/encoder_run.h"
#include "tests/helpers/failure_plan.h"
#include "tests/helpers/probe_report.h"
#include "tests/helpers/report_line.h"

namespace {

struct RefusedRegion {
    const char* name;
    unsigned region; // the LocalAlloc that is refused
};

void PrintTo(const RefusedRegion& c, std::ostream* out) {
    *out << c.name;
}

class ProgramRegionRefused : public ::testing::TestWithParam<RefusedRegion> {};

// The first region serves the argument count; the second, taken once the
// first has gone back, the text. Both come before the output file.
TEST_P(ProgramRegionRefused, EndsWith203AndItsReport) {
    ProgramOptions options;
    options.environment = {FailurePlan({FailEntry("LocalAlloc", GetParam().region, 8)})};
    EncoderRun outcome =
        RunEncoder(ENCODER_TESTING_PROGRAM, "out.txt", {"hello", "world"}, options);
    const ProgramRun& run = outcome.run;
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 203);
    ReportLine report;
    EXPECT_TRUE(ParseReportLine(run.output, &report)) << run.output;
    EXPECT_EQ(report.number, 203);
    EXPECT_FALSE(outcome.written);
}

INSTANTIATE_TEST_SUITE_P(Regions, ProgramRegionRefused,
                         ::testing::Values(RefusedRegion{"First", 1}, RefusedRegion{"Second", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramHeap, OnlyTheRegionOfTheLiveTextIsHeldAtExit) {
    ScratchDirectory dir;
    std::vector<std::string> words = {"out.txt"};
    // A text of some 31,000 characters: about half a region, the most a
    // command line holds.
    for (int i = 0; i < 31; ++i) {
        words.push_back(std::string(1000, static_cast<char>('a' + i % 26)));
    }
    ProgramOptions options;
    options.environment = {"ENCODER_PROBE=1"};
    options.directory = dir.path();
    for (size_t count : {size_t{3}, words.size()}) {
        std::vector<std::string> arguments(words.begin(), words.begin() + count);
        ProgramRun run = RunProgram(ENCODER_TESTING_PROGRAM, arguments, options);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(ParseProbeReport(run.errors).localBlocks, 1) << run.errors;
    }
}

} // namespace
