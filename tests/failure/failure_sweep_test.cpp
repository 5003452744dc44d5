// Failure at every step: the test build of the program is run once for each
// platform call of a normal run, with that call made to fail, and the
// outcome must be one the program documents: status 2 when the output could
// not be written, 203 when memory was refused, and status 0 only with
// exactly the right file. Never a signal, never a hang.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/helpers/encoder_run.h"
#include "tests/helpers/encoding.h"
#include "tests/helpers/failure_plan.h"
#include "tests/helpers/probe_report.h"
#include "tests/helpers/report_line.h"
#include "tests/helpers/run_program.h"

namespace {

const std::string Program = ENCODER_TESTING_PROGRAM;

struct Scenario {
    const char* name;
    std::vector<std::string> words;
};

// Runs the program as "e o WORDS..." in a fresh directory: the short name
// leaves room on the 32766-character command line for a text past the
// heap's large-block threshold.
EncoderRun RunScenario(const Scenario& scenario, const std::vector<std::string>& environment) {
    ProgramOptions options;
    options.name = "e";
    options.environment = environment;
    options.seconds = 10;
    return RunEncoder(Program, "o", scenario.words, options);
}

// Platform calls of a run that fails nothing.
ProbeReport ProbeCalls(const Scenario& scenario) {
    EncoderRun outcome = RunScenario(scenario, {"ENCODER_PROBE=1"});
    EXPECT_EQ(outcome.run.status, 0);
    EXPECT_EQ(outcome.file, ExpectedFile(Joined(scenario.words)));
    return ParseProbeReport(outcome.run.errors);
}

// The outcomes the program documents, whichever call failed.
void ExpectDocumented(const EncoderRun& outcome, const std::string& expectedFile,
                      const std::string& plan) {
    SCOPED_TRACE(plan);
    const ProgramRun& run = outcome.run;
    ASSERT_FALSE(run.timedOut) << "hangs";
    ASSERT_EQ(run.signal, 0) << "ends by a signal";
    EXPECT_EQ(run.errors, "");
    switch (run.status) {
    case 0:
        EXPECT_TRUE(outcome.written);
        EXPECT_EQ(outcome.file, expectedFile) << "status 0 with a wrong file";
        EXPECT_EQ(run.output, "");
        break;
    case 2:
        EXPECT_EQ(run.output, "");
        break;
    case 203: {
        ReportLine line;
        EXPECT_TRUE(ParseReportLine(run.output, &line)) << run.output;
        EXPECT_EQ(line.number, 203);
        break;
    }
    default:
        ADD_FAILURE() << "status " << run.status << ", output '" << run.output << "'";
    }
}

// The status a failure of one function must give: the output file's own
// calls are the output; memory is LocalAlloc; a failure of anything else
// does not touch the result.
int StatusWhenFailing(const std::string& function) {
    if (function == "CreateFileA" || function == "WriteFile" || function == "CloseHandle") {
        return 2;
    }
    if (function == "LocalAlloc") {
        return 203;
    }
    return 0;
}

// The error code a failing call reports, as the system would give it.
int CodeFor(const std::string& function) {
    if (function == "LocalAlloc") {
        return 8; // ERROR_NOT_ENOUGH_MEMORY
    }
    if (function == "WriteFile") {
        return 112; // ERROR_DISK_FULL
    }
    return 5; // ERROR_ACCESS_DENIED
}

// Runs the scenario with call k of any function failing as `how` ("5": with
// that code; "fault": by faulting), for k from 1 to last, after the plan
// entries `before`, and checks each outcome.
void SweepCalls(const Scenario& scenario, const std::vector<std::string>& before, unsigned last,
                const std::string& how, const std::function<void(const EncoderRun&)>& check) {
    for (unsigned k = 1; k <= last; ++k) {
        std::vector<std::string> entries = before;
        entries.push_back(FailEntry("*", k, how));
        std::string plan = FailurePlan(entries);
        EncoderRun outcome = RunScenario(scenario, {plan});
        SCOPED_TRACE(plan);
        ASSERT_FALSE(outcome.run.timedOut) << "hangs";
        ASSERT_EQ(outcome.run.signal, 0) << "ends by a signal";
        check(outcome);
    }
}

class FailureSweep : public ::testing::TestWithParam<Scenario> {};

TEST_P(FailureSweep, EveryCallFailingInTurn) {
    const Scenario& scenario = GetParam();
    ProbeReport probe = ProbeCalls(scenario);
    ASSERT_GT(probe.CallsOf("LocalAlloc"), 0u);
    ASSERT_GT(probe.CallsOf("WriteFile"), 0u);
    const std::string expected = ExpectedFile(Joined(scenario.words));
    unsigned failed = 0;
    SweepCalls(scenario, {}, probe.TotalCalls(), "5", [&](const EncoderRun& outcome) {
        ExpectDocumented(outcome, expected, "");
        failed += outcome.run.status != 0;
    });
    // Every memory and output call fails the run; each was reached once.
    EXPECT_GE(failed, probe.CallsOf("LocalAlloc") + probe.CallsOf("CreateFileA") +
                          probe.CallsOf("WriteFile"));
}

TEST_P(FailureSweep, EachFunctionFailingInTurn) {
    const Scenario& scenario = GetParam();
    const std::string expected = ExpectedFile(Joined(scenario.words));
    for (const auto& [function, count] : ProbeCalls(scenario).calls) {
        for (unsigned k = 1; k <= count; ++k) {
            std::string plan = FailurePlan({FailEntry(function, k, CodeFor(function))});
            EncoderRun outcome = RunScenario(scenario, {plan});
            ExpectDocumented(outcome, expected, plan);
            EXPECT_EQ(outcome.run.status, StatusWhenFailing(function)) << plan;
        }
    }
}

// A run whose memory is refused ends through the report; each call on that
// way failing in turn leaves the status alone. A standard output that cannot
// be opened at the first write of the report is opened again at the next, so
// the line may lose its first words; one that cannot be written leaves only
// the status.
TEST_P(FailureSweep, ReportOfRefusedMemoryWithEachCallFailing) {
    const Scenario& scenario = GetParam();
    const std::string refusal = FailEntry("LocalAlloc", 1, 8);
    EncoderRun probe = RunScenario(scenario, {"ENCODER_PROBE=1", FailurePlan({refusal})});
    ASSERT_EQ(probe.run.status, 203);
    const std::regex report("((Runtime error )?203 at [0-9A-F]{8}\r\n)?");
    SweepCalls(scenario, {refusal}, ParseProbeReport(probe.run.errors).TotalCalls(), "5",
               [&](const EncoderRun& outcome) {
                   EXPECT_EQ(outcome.run.status, 203);
                   EXPECT_TRUE(std::regex_match(outcome.run.output, report)) << outcome.run.output;
               });
}

// A platform call that faults (an access violation inside it) ends the run
// with run-time error 216 and its report, wherever it happens; only the last
// call, ExitProcess, runs after the fault frame is gone.
TEST_P(FailureSweep, EveryCallFaultingInTurn) {
    const Scenario& scenario = GetParam();
    SweepCalls(scenario, {}, ProbeCalls(scenario).TotalCalls() - 1, "fault",
               [](const EncoderRun& outcome) {
                   EXPECT_EQ(outcome.run.status, 216);
                   ReportLine line;
                   EXPECT_TRUE(ParseReportLine(outcome.run.output, &line)) << outcome.run.output;
                   EXPECT_EQ(line.number, 216);
               });
}

void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

// The example run of two words, and one whose text of 32760 bytes makes
// both the long argument and the joined text large blocks of the heap.
INSTANTIATE_TEST_SUITE_P(
    Runs, FailureSweep,
    ::testing::Values(Scenario{"Typical", {"hello", "world"}},
                      Scenario{"LargeBlocks", {Repeat("abcdefghijklmnopqrstuvwxyz", 32758), "z"}}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

} // namespace
