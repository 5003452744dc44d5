// The tests' own helpers: what the runner hands a process and takes back,
// and the parsers of what the program leaves behind.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/helpers/files.h"
#include "tests/helpers/probe_report.h"
#include "tests/helpers/report_line.h"
#include "tests/helpers/run_program.h"

namespace {

// env prints its entries in the order it got them, so the expected text also fixes that the runner
// puts PATH before the given entries. cat without arguments copies its input until the end, so it
// finishes at once with no output only because standard input is empty.
TEST(RunProgram, StandardInputIsEmptyAndTheEnvironmentIsOnlyWhatWasGiven) {
    ProgramOptions options;
    options.environment = {"ENCODER_PROBE=1"};
    ProgramRun run = RunProgram("/usr/bin/env", {}, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "PATH=/usr/bin:/bin\nENCODER_PROBE=1\n");
    ProgramRun input = RunProgram("/bin/cat", {});
    EXPECT_EQ(input.status, 0);
    EXPECT_EQ(input.output, "");
}

TEST(RunProgram, GivesTheNameTheDirectoryAndBothOutputs) {
    ScratchDirectory dir;
    ProgramOptions options;
    options.name = "e";
    options.directory = dir.path();
    ProgramRun run =
        RunProgram("/bin/sh", {"-c", "cat /proc/$$/cmdline; pwd; echo no >&2; exit 3"}, options);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.signal, 0);
    EXPECT_FALSE(run.timedOut);
    // The length 2 is given because the NUL after the name belongs to the comparison; a plain
    // literal would stop before it and miss a longer name that starts with "e".
    EXPECT_EQ(run.output.substr(0, 2), std::string("e\0", 2)) << run.output;
    // The folder is searched for rather than compared, as the argument list stands before it in
    // the same output.
    EXPECT_NE(run.output.find(dir.path() + "\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.errors, "no\n");
}

TEST(RunProgram, KillsAProgramAtTheTimeLimit) {
    ProgramOptions options;
    options.seconds = 1;
    ProgramRun run = RunProgram("/bin/sleep", {"30"}, options);
    EXPECT_TRUE(run.timedOut);
    EXPECT_EQ(run.status, -1);
    // SIGKILL is what ends the sleep, but RunProgram leaves the signal at 0 after a time-out, so a
    // caller can tell the runner's own kill from a crash.
    EXPECT_EQ(run.signal, 0);
}

TEST(RunProgram, ReportsASignalThatEndedTheProgram) {
    ProgramRun run = RunProgram("/bin/sh", {"-c", "kill -SEGV $$"});
    // The shell sends the signal to itself; 11 is SIGSEGV on Linux.
    EXPECT_EQ(run.signal, 11);
    EXPECT_FALSE(run.timedOut);
}

// A program that cannot be started is reported with the system's reason, so
// that a failed test says whether the file was missing, not executable or
// busy being written.
TEST(RunProgram, SaysWhyAProgramCouldNotStart) {
    ScratchDirectory dir;
    WriteWholeFile(dir / "not-executable", "#!/bin/sh\n");
    // WriteWholeFile gives its file no execute permission, and a directory cannot be executed
    // either, so both end in the same reason.
    const struct {
        std::string program;
        const char* reason;
    } cases[] = {
        {dir / "missing", "No such file or directory"},
        {dir / "not-executable", "Permission denied"},
        {dir.path(), "Permission denied"},
    };
    for (const auto& c : cases) {
        try {
            RunProgram(c.program, {});
            // Reached only when RunProgram returned instead of throwing; the failure is recorded
            // and the loop goes on to the next case.
            ADD_FAILURE() << c.program << " started";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "cannot start " + c.program + ": " + c.reason);
        }
    }
}

// One text for the parser and what must come of it; number and offset are compared only when
// parsed is true, so the rejected cases leave them 0.
struct ReportCase {
    const char* name;
    std::string text;
    bool parsed;
    int number;
    uint32_t offset;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages
// instead of the bytes of the struct.
void PrintTo(const ReportCase& c, std::ostream* out) {
    *out << c.name;
}

class ReportLineParse : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportLineParse, TakesExactlyOneLine) {
    const ReportCase& c = GetParam();
    ReportLine line;
    // ASSERT ends the test here on a wrong verdict, so the fields are not compared after a parse
    // that failed unexpectedly.
    ASSERT_EQ(ParseReportLine(c.text, &line), c.parsed);
    if (c.parsed) {
        EXPECT_EQ(line.number, c.number);
        EXPECT_EQ(line.offset, c.offset);
    }
}

// Each rejected text but the empty one departs from a good line in a single way: its ending, the
// case or number of its digits, or a second line. DEADBEEF has its top bit set, which checks that
// the offset is read as unsigned. The names become part of the test names, so they must be unique
// and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReportLineParse,
    ::testing::Values(
        ReportCase{"Whole", "Runtime error 216 at 00000ABC\r\n", true, 216, 0xABC},
        ReportCase{"HighOffset", "Runtime error 203 at DEADBEEF\r\n", true, 203, 0xDEADBEEF},
        ReportCase{"NoLineEnd", "Runtime error 216 at 00000ABC", false, 0, 0},
        ReportCase{"BareNewline", "Runtime error 216 at 00000ABC\n", false, 0, 0},
        ReportCase{"LowerCaseDigits", "Runtime error 216 at 00000abc\r\n", false, 0, 0},
        ReportCase{"SevenDigits", "Runtime error 216 at 0000ABC\r\n", false, 0, 0},
        ReportCase{"TwoLines",
                   "Runtime error 216 at 00000ABC\r\nRuntime error 216 at "
                   "00000ABC\r\n",
                   false, 0, 0},
        ReportCase{"Empty", "", false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProbeReportParse, ReadsCallsAndBlocksAndPassesOverOtherLines) {
    ProbeReport report = ParseProbeReport("something else\n"
                                          "calls CreateFileA 2\n"
                                          "calls WriteFile 17\n"
                                          "calls broken\n"
                                          "local-blocks 1\n");
    // "calls broken" has no count and leaves no entry, so two functions remain and the total is 2
    // + 17 = 19. LocalAlloc has no line and reads as 0.
    EXPECT_EQ(report.CallsOf("CreateFileA"), 2u);
    EXPECT_EQ(report.CallsOf("WriteFile"), 17u);
    EXPECT_EQ(report.CallsOf("LocalAlloc"), 0u);
    EXPECT_EQ(report.calls.size(), 2u);
    EXPECT_EQ(report.TotalCalls(), 19u);
    EXPECT_EQ(report.localBlocks, 1);
    EXPECT_EQ(ParseProbeReport("calls LocalAlloc 3\n").localBlocks, -1);
}

} // namespace
