// The report line and exit status of every way out of the program, in a
// real (forked) process whose standard output goes to a file.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/program_state.h"
#include "core/termination.h"
#include "tests/helpers/captured_output.h"

namespace {

// One way out of the program. The child calls end after start-up, and report is the exact expected
// output, empty when no report is due.
struct EndCase {
    const char* name;
    void (*end)(); // ends the program, after start-up
    int status;
    const char* report;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

class TerminationReport : public ::testing::TestWithParam<EndCase> {};

TEST_P(TerminationReport, ExitsWithTheStatusAndWritesTheReportOfALocatedError) {
    const EndCase& c = GetParam();
    CapturedStdout captured;
    // The statement runs in the child, so the parent's own output stays as it was. The empty
    // pattern accepts anything on standard error; the report is checked only through the capture.
    EXPECT_EXIT(
        {
            captured.Redirect();
            RuntimeStartup();
            c.end();
        },
        ::testing::ExitedWithCode(c.status), "");
    std::string output;
    // Read once the child has ended. A failed read must stop the test here, because an untouched
    // empty string would pass for the cases that expect no report.
    ASSERT_TRUE(captured.Read(&output));
    EXPECT_EQ(output, c.report);
}

// Locations are given as the code section's start plus an offset because the report names the
// offset alone, as eight upper-case hexadecimal digits: 0x1F appears as 0000001F.
INSTANTIATE_TEST_SUITE_P(
    Ends, TerminationReport,
    ::testing::Values(EndCase{"TerminateAt216",
                              [] { TerminateAt(216, CodeSectionStart() + 0xABC); }, 216,
                              "Runtime error 216 at 00000ABC\r\n"},
                      EndCase{"TerminateAt204", [] { TerminateAt(204, CodeSectionStart() + 0x1F); },
                              204, "Runtime error 204 at 0000001F\r\n"},
                      EndCase{"TerminateAtAHighOffset",
                              [] { TerminateAt(203, CodeSectionStart() + 0xDEADBEEF); }, 203,
                              "Runtime error 203 at DEADBEEF\r\n"},
                      EndCase{"TerminateAtNoLocation", [] { TerminateAt(217, 0); }, 217, ""},
                      // The kind's high bit is dropped: 0x80 | 11 is kind 11, number 216.
                      EndCase{"RaiseRuntimeErrorMasksTheKind",
                              [] { RaiseRuntimeError(0x80 | 11, CodeSectionStart() + 0x10); }, 216,
                              "Runtime error 216 at 00000010\r\n"},
                      EndCase{"RaiseRuntimeErrorOfAnUnknownKind",
                              [] { RaiseRuntimeError(18, CodeSectionStart() + 0x10); }, 255,
                              "Runtime error 255 at 00000010\r\n"},
                      // Terminate clears a location that was set: no report.
                      EndCase{"TerminateWritesNothing",
                              [] {
                                  ErrorLocation = 0x1234;
                                  Terminate(1);
                              },
                              1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Termination, RuntimeErrorKindsMapToTheirNumbers) {
    // Entry kind - 1 belongs to kind. The numbers are written out again rather than taken from the
    // table, so a changed entry there fails here; kinds 3 and 7 share 200.
    const Int32 numbers[] = {203, 204, 200, 201, 215, 207, 200, 205, 206,
                             219, 216, 202, 217, 218, 220, 221, 195};
    for (Int32 kind = 1; kind <= 17; ++kind) {
        EXPECT_EQ(RuntimeErrorNumber(kind), numbers[kind - 1]) << "kind " << kind;
    }
    // Outside the table the run still fails.
    EXPECT_EQ(RuntimeErrorNumber(0), 255);
    // The table has 18 entries, 0 to 17, so 18 is the first index past its end.
    EXPECT_EQ(RuntimeErrorNumber(18), 255);
    EXPECT_EQ(RuntimeErrorNumber(-1), 255);
}

} // namespace
