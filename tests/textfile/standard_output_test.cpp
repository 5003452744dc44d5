// The standard records: StdOutput opens itself on its first write and is
// never closed; StdInput may be closed without ever being opened.
#include "text_file_fixture.h"

#include <cstring>

namespace {

class StandardOutputTest : public TextFileTest {
  protected:
    std::string Captured() { return Content("stdout"); }
    std::string capturePath = scratch / "stdout";
};

TEST_F(StandardOutputTest, FirstWriteOpensTheStandardHandle) {
    {
        StdoutRedirect redirect(capturePath);
        TextWriteShort(&StdOutput, MakeName("hello"));
        TextWriteLineEnd(&StdOutput);
        TextClose(&StdOutput);
    }
    EXPECT_EQ(PendingIoError, 0);
    EXPECT_EQ(Captured(), "hello\r\n");
    EXPECT_EQ(PlatformCallCount("GetStdHandle"), 1u);
    EXPECT_EQ(PlatformCallCount("CloseHandle"), 0u);
    EXPECT_EQ(PlatformCallCount("CreateFileA"), 0u);
    EXPECT_EQ(StdOutput.mode, ModeOutput) << "a standard handle stays open";
    EXPECT_EQ(StdOutput.closeProc, &DeviceNoOp);
    EXPECT_EQ(StdOutput.lineFlushProc, &DeviceNoOp) << "a file is no character device";
}

TEST_F(StandardOutputTest, WritesAfterACloseGoOnToTheSameHandle) {
    {
        StdoutRedirect redirect(capturePath);
        TextWriteChar(&StdOutput, 'a');
        TextClose(&StdOutput);
        TextWriteChar(&StdOutput, 'b');
        TextClose(&StdOutput);
    }
    EXPECT_EQ(PendingIoError, 0);
    EXPECT_EQ(Captured(), "ab");
    EXPECT_EQ(PlatformCallCount("GetStdHandle"), 1u);
}

TEST_F(StandardOutputTest, RewriteWritesOutAndTakesTheHandleAgain) {
    {
        StdoutRedirect redirect(capturePath);
        TextWriteShort(&StdOutput, MakeName("waiting"));
        TextRewrite(&StdOutput);
        TextWriteShort(&StdOutput, MakeName(" more"));
        TextFlush(&StdOutput);
    }
    EXPECT_EQ(PendingIoError, 0);
    EXPECT_EQ(Captured(), "waiting more");
    EXPECT_EQ(PlatformCallCount("GetStdHandle"), 2u);
    EXPECT_EQ(PlatformCallCount("CloseHandle"), 0u);
    EXPECT_EQ(StdOutput.mode, ModeOutput);
}

TEST_F(StandardOutputTest, LineEndOnACharacterDeviceWritesTheLineOut) {
    {
        StdoutRedirect redirect("/dev/null");
        TextWriteShort(&StdOutput, MakeName("line"));
        TextWriteLineEnd(&StdOutput);
    }
    EXPECT_EQ(StdOutput.lineFlushProc, &DeviceWrite);
    EXPECT_EQ(WriteOuts(), 1u);
    EXPECT_EQ(StdOutput.bufferPos, 0);
    EXPECT_EQ(PendingIoError, 0);
}

TEST_F(StandardOutputTest, StandardInputStaysOpenAfterItsClose) {
    TextReset(&StdInput);
    EXPECT_EQ(PendingIoError, 0);
    EXPECT_EQ(StdInput.mode, ModeInput);
    EXPECT_EQ(StdInput.closeProc, &DeviceNoOp);
    TextClose(&StdInput);
    EXPECT_EQ(StdInput.mode, ModeInput);
    EXPECT_EQ(PendingIoError, 0);
    EXPECT_EQ(PlatformCallCount("CloseHandle"), 0u);
    TextWriteChar(&StdInput, 'x');
    EXPECT_EQ(PendingIoError, IoNotOpenForOutput) << "only StdOutput opens itself";
}

TEST_F(StandardOutputTest, StdOutputOpenedForInputIsRewrittenByItsFirstWrite) {
    {
        StdoutRedirect redirect(capturePath);
        TextReset(&StdOutput);
        EXPECT_EQ(StdOutput.mode, ModeInput);
        TextWriteChar(&StdOutput, 'z');
        TextClose(&StdOutput);
    }
    EXPECT_EQ(PendingIoError, 0);
    EXPECT_EQ(StdOutput.mode, ModeOutput);
    EXPECT_EQ(Captured(), "z");
}

TEST_F(StandardOutputTest, UnboundStdOutputIsNotOpened) {
    std::memset(&StdOutput, 0, sizeof StdOutput);
    TextWriteChar(&StdOutput, 'x');
    EXPECT_EQ(PendingIoError, IoNotOpenForOutput);
    EXPECT_EQ(PlatformCallCount("*"), 0u);
}

// Without a standard output the report's writes fail: the failure is
// recorded, and every later write-out fails again the same way.
TEST_F(StandardOutputTest, NoStandardOutput) {
    Int32 afterReport, afterClose, afterLaterWrite;
    UInt32 modeAfterReport;
    {
        StdoutRedirect redirect("");
        TextWriteShort(&StdOutput, MakeName("Runtime error "));
        TextWriteInt(&StdOutput, 216, 0);
        TextWriteShort(&StdOutput, MakeName(" at "));
        TextWriteHex8(&StdOutput, 0xABC);
        TextWriteLineEnd(&StdOutput);
        afterReport = PendingIoError;
        modeAfterReport = StdOutput.mode;
        TextClose(&StdInput);
        TextClose(&StdOutput);
        afterClose = PendingIoError;
        PendingIoError = 0;
        TextWriteChar(&StdOutput, 'x');
        TextFlush(&StdOutput);
        afterLaterWrite = PendingIoError;
    }
    EXPECT_EQ(afterReport, 0) << "nothing is written out before the close";
    EXPECT_EQ(modeAfterReport, ModeOutput);
    EXPECT_NE(afterClose, 0);
    EXPECT_NE(afterLaterWrite, 0);
    EXPECT_EQ(StdOutput.bufferPos, 0) << "failed write-outs drop their bytes";
}

} // namespace
