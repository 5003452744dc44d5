// The report line and exit status of a run-time error, in a real (forked)
// process whose standard output goes to a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "core/program_state.h"
#include "core/termination.h"
#include "support/run_program.h"

namespace {

void RedirectStdout(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    close(fd);
}

struct ReportCase {
    Int32 number;
    UInt32 offset;
    bool located;
    const char* report;
};

class TerminationReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(TerminationReport, WritesOneLineForALocatedError) {
    const ReportCase& c = GetParam();
    ScratchDirectory dir;
    std::string path = dir / "stdout";
    EXPECT_EXIT(
        {
            RedirectStdout(path);
            RuntimeStartup();
            TerminateAt(c.number, c.located ? CodeSectionStart() + c.offset : 0);
        },
        ::testing::ExitedWithCode(c.number), "");
    std::string output;
    ASSERT_TRUE(ReadWholeFile(path, &output));
    EXPECT_EQ(output, c.report);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminationReport,
    ::testing::Values(ReportCase{216, 0xABC, true, "Runtime error 216 at 00000ABC\r\n"},
                      ReportCase{204, 0x1F, true, "Runtime error 204 at 0000001F\r\n"},
                      ReportCase{203, 0xDEADBEEF, true, "Runtime error 203 at DEADBEEF\r\n"},
                      ReportCase{217, 0, false, ""}));

TEST(Termination, RuntimeErrorKindsMapToTheirNumbers) {
    const Int32 numbers[] = {203, 204, 200, 201, 215, 207, 200, 205, 206,
                             219, 216, 202, 217, 218, 220, 221, 195};
    for (Int32 kind = 1; kind <= 17; ++kind) {
        EXPECT_EQ(RuntimeErrorNumber(kind), numbers[kind - 1]) << "kind " << kind;
    }
}

TEST(Termination, RaiseRuntimeErrorMasksTheKindAndReports) {
    ScratchDirectory dir;
    std::string path = dir / "stdout";
    EXPECT_EXIT(
        {
            RedirectStdout(path);
            RuntimeStartup();
            RaiseRuntimeError(0x80 | 11, CodeSectionStart() + 0x10);
        },
        ::testing::ExitedWithCode(216), "");
    std::string output;
    ASSERT_TRUE(ReadWholeFile(path, &output));
    EXPECT_EQ(output, "Runtime error 216 at 00000010\r\n");
}

TEST(Termination, TerminateWritesNothingAndExitsWithTheStatus) {
    ScratchDirectory dir;
    std::string path = dir / "stdout";
    EXPECT_EXIT(
        {
            RedirectStdout(path);
            RuntimeStartup();
            ErrorLocation = 0x1234;
            Terminate(1);
        },
        ::testing::ExitedWithCode(1), "");
    std::string output;
    ASSERT_TRUE(ReadWholeFile(path, &output));
    EXPECT_EQ(output, "");
}

} // namespace
