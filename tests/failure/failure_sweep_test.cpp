// Failure at every step: the test build of the program is run once for each
// platform call of a normal run, with that call made to fail, and the
// outcome must be one the program documents: status 2 when the output could
// not be written, 203 when memory was refused, and status 0 only with
// exactly the right file. Never a signal, never a hang.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "failure/bounded_run.h"
#include "program/encoding.h"
#include "support/run_program.h"

namespace {

const std::string Program = ENCODER_TESTING_PROGRAM;

struct Scenario {
    const char* name;
    std::vector<std::string> words;
};

// What became of one run of the program.
struct Outcome {
    BoundedRun run;
    bool fileExists = false;
    std::string file;
};

// Runs the program as "e o WORDS..." in a fresh directory: the short name
// leaves room on the 32767-character command line for a text past the
// heap's large-block threshold.
Outcome RunScenario(const Scenario& scenario, const std::vector<std::string>& environment) {
    ScratchDirectory scratch;
    std::vector<std::string> arguments{"o"};
    arguments.insert(arguments.end(), scenario.words.begin(), scenario.words.end());
    BoundedOptions options;
    options.name = "e";
    options.directory = scratch.path();
    options.environment = environment;
    Outcome outcome;
    outcome.run = RunBounded(Program, arguments, options);
    outcome.fileExists = ReadWholeFile(scratch / "o", &outcome.file);
    return outcome;
}

// The "calls Function N" lines of the probe report, by function.
std::map<std::string, unsigned> CallsIn(const std::string& probeReport) {
    std::map<std::string, unsigned> calls;
    std::istringstream lines(probeReport);
    std::string word, function;
    unsigned count;
    while (lines >> word) {
        if (word == "calls" && lines >> function >> count) {
            calls[function] = count;
        }
    }
    return calls;
}

// Platform calls of a run that fails nothing.
std::map<std::string, unsigned> ProbeCalls(const Scenario& scenario) {
    Outcome outcome = RunScenario(scenario, {"ENCODER_PROBE=1"});
    EXPECT_EQ(outcome.run.status, 0);
    EXPECT_EQ(outcome.file, ExpectedFile(Joined(scenario.words)));
    return CallsIn(outcome.run.errors);
}

unsigned TotalCalls(const std::map<std::string, unsigned>& calls) {
    unsigned total = 0;
    for (const auto& [function, count] : calls) {
        total += count;
    }
    return total;
}

const std::regex Report203("Runtime error 203 at [0-9A-F]{8}\r\n");

// The outcomes the program documents, whichever call failed.
void ExpectDocumented(const Outcome& outcome, const std::string& expectedFile,
                      const std::string& plan) {
    SCOPED_TRACE(plan);
    const BoundedRun& run = outcome.run;
    ASSERT_FALSE(run.timedOut) << "hangs";
    ASSERT_EQ(run.signal, 0) << "ends by a signal";
    EXPECT_EQ(run.errors, "");
    switch (run.status) {
    case 0:
        EXPECT_TRUE(outcome.fileExists);
        EXPECT_EQ(outcome.file, expectedFile) << "status 0 with a wrong file";
        EXPECT_EQ(run.output, "");
        break;
    case 2:
        EXPECT_EQ(run.output, "");
        break;
    case 203:
        EXPECT_TRUE(std::regex_match(run.output, Report203)) << run.output;
        break;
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

class FailureSweep : public ::testing::TestWithParam<Scenario> {};

TEST_P(FailureSweep, EveryCallFailingInTurn) {
    const Scenario& scenario = GetParam();
    std::map<std::string, unsigned> calls = ProbeCalls(scenario);
    ASSERT_GT(calls["LocalAlloc"], 0u);
    ASSERT_GT(calls["WriteFile"], 0u);
    const std::string expected = ExpectedFile(Joined(scenario.words));
    unsigned total = TotalCalls(calls);
    unsigned failed = 0;
    for (unsigned k = 1; k <= total; ++k) {
        std::string plan = "ENCODER_FAIL=*:" + std::to_string(k) + ":5";
        Outcome outcome = RunScenario(scenario, {plan});
        ExpectDocumented(outcome, expected, plan);
        failed += outcome.run.status != 0;
    }
    // Every memory and output call fails the run; each was reached once.
    EXPECT_GE(failed, calls["LocalAlloc"] + calls["CreateFileA"] + calls["WriteFile"]);
}

TEST_P(FailureSweep, EachFunctionFailingInTurn) {
    const Scenario& scenario = GetParam();
    const std::string expected = ExpectedFile(Joined(scenario.words));
    for (const auto& [function, count] : ProbeCalls(scenario)) {
        for (unsigned k = 1; k <= count; ++k) {
            std::string plan = "ENCODER_FAIL=" + function + ":" + std::to_string(k) + ":" +
                               std::to_string(CodeFor(function));
            Outcome outcome = RunScenario(scenario, {plan});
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
    const std::string refusal = "LocalAlloc:1:8";
    Outcome probe = RunScenario(scenario, {"ENCODER_PROBE=1", "ENCODER_FAIL=" + refusal});
    ASSERT_EQ(probe.run.status, 203);
    unsigned total = TotalCalls(CallsIn(probe.run.errors));
    const std::regex report("((Runtime error )?203 at [0-9A-F]{8}\r\n)?");
    for (unsigned k = 1; k <= total; ++k) {
        std::string plan = "ENCODER_FAIL=" + refusal + ",*:" + std::to_string(k) + ":5";
        Outcome outcome = RunScenario(scenario, {plan});
        SCOPED_TRACE(plan);
        ASSERT_FALSE(outcome.run.timedOut) << "hangs";
        ASSERT_EQ(outcome.run.signal, 0) << "ends by a signal";
        EXPECT_EQ(outcome.run.status, 203);
        EXPECT_TRUE(std::regex_match(outcome.run.output, report)) << outcome.run.output;
    }
}

// A platform call that faults (an access violation inside it) ends the run
// with run-time error 216 and its report, wherever it happens; only the last
// call, ExitProcess, runs after the fault frame is gone.
TEST_P(FailureSweep, EveryCallFaultingInTurn) {
    const Scenario& scenario = GetParam();
    unsigned total = TotalCalls(ProbeCalls(scenario));
    const std::regex report("Runtime error 216 at [0-9A-F]{8}\r\n");
    for (unsigned k = 1; k < total; ++k) {
        std::string plan = "ENCODER_FAIL=*:" + std::to_string(k) + ":fault";
        Outcome outcome = RunScenario(scenario, {plan});
        SCOPED_TRACE(plan);
        ASSERT_FALSE(outcome.run.timedOut) << "hangs";
        ASSERT_EQ(outcome.run.signal, 0) << "ends by a signal";
        EXPECT_EQ(outcome.run.status, 216);
        EXPECT_TRUE(std::regex_match(outcome.run.output, report)) << outcome.run.output;
    }
}

// The example run of two words, and one whose text of 32760 bytes makes
// both the long argument and the joined text large blocks of the heap.
INSTANTIATE_TEST_SUITE_P(
    Runs, FailureSweep,
    ::testing::Values(Scenario{"Typical", {"hello", "world"}},
                      Scenario{"LargeBlocks", {Repeat("abcdefghijklmnopqrstuvwxyz", 32758), "z"}}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

} // namespace
