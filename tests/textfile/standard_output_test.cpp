// The standard records: StdOutput opens itself on its first write and is
// never closed; StdInput may be closed without ever being opened.
#include "tests/textfile/text_file_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/errors.h"
#include "platform/files.h"
#include "textfile/devices.h"

namespace {

class StandardOutputTest : public TextFileTest {
  protected:
    // Reads the file that capturePath names, so the two names must stay the same.
    std::string Captured() { return Content("stdout"); }
    std::string capturePath = scratch / "stdout";
};

TEST_F(StandardOutputTest, FirstWriteOpensTheStandardHandle) {
    {
        // The inner block limits the redirection to the writes, so the checks below run with the
        // usual output back in place. What is still buffered must be written out before the block
        // ends.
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
    // The close writes out the buffer and then calls this no-op, which is why the mode stays
    // ModeOutput and CloseHandle is not called.
    EXPECT_EQ(StdOutput.closeProc, &DeviceNoOp);
    EXPECT_EQ(StdOutput.lineFlushProc, &DeviceNoOp) << "a file is no character device";
}

// The first close leaves the record open for output, so 'b' goes straight into the buffer and the
// handle is not asked for a second time.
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

// A rewrite of an open record closes it first, which sends out "waiting", and then opens it again
// with a second GetStdHandle call. Since the handle itself was not closed, " more" follows in the
// same file instead of replacing the text.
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
        // There is no flush or close in this block, so the one write-out counted below can come
        // only from the line end.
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

// What makes StdOutput open itself is that its mode is not ModeOutput; being open for input does
// not prevent it. The write of 'z' changes the mode and succeeds without recording a code.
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
    // Wipes the binding along with the mode, so the write has nothing to open the record with. It
    // is refused like a write to any unopened record, before any platform call.
    std::memset(&StdOutput, 0, sizeof StdOutput);
    TextWriteChar(&StdOutput, 'x');
    EXPECT_EQ(PendingIoError, IoNotOpenForOutput);
    EXPECT_EQ(PlatformCallCount("*"), 0u);
}

// The report's sequence of writes and closes, and one write after it: the
// codes PendingIoError holds after each part.
struct ReportCodes {
    Int32 afterReport;
    Int32 afterClose;
    Int32 afterLaterWrite;
    UInt32 mode;
    Int32 waiting;
};

// The report is 14 + 3 + 4 + 8 + 2 = 31 bytes, which fit in the buffer, so a bad handle stays
// unnoticed until the close writes them out. That is why the codes are taken separately before and
// after the closes.
ReportCodes WriteReportAndMore() {
    ReportCodes codes;
    TextWriteShort(&StdOutput, MakeName("Runtime error "));
    TextWriteInt(&StdOutput, 216, 0);
    TextWriteShort(&StdOutput, MakeName(" at "));
    TextWriteHex8(&StdOutput, 0xABC);
    TextWriteLineEnd(&StdOutput);
    codes.afterReport = PendingIoError;
    TextClose(&StdInput);
    TextClose(&StdOutput);
    codes.afterClose = PendingIoError;
    // Without this the later code could be the one left by the close and would prove nothing about
    // the new write.
    PendingIoError = 0;
    TextWriteChar(&StdOutput, 'x');
    // A single character would just wait in the buffer; the flush forces the write-out whose
    // failure is to be seen.
    TextFlush(&StdOutput);
    codes.afterLaterWrite = PendingIoError;
    codes.mode = StdOutput.mode;
    codes.waiting = StdOutput.bufferPos;
    return codes;
}

// A process without a standard output gets a null handle: the open succeeds
// and every write-out fails. Its missing handle cannot be given back, so
// this runs in a child process.
TEST_F(StandardOutputTest, ProcessWithoutStandardOutput) {
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(channel[0]);
        CloseHandle(GetStdHandle(STD_OUTPUT_HANDLE)); // now the process has none
        ReportCodes codes = WriteReportAndMore();
        bool nullHandle = StdOutput.handle == nullptr;
        // The struct holds plain integers and both processes run the same program, so its raw
        // bytes can go through the pipe.
        ssize_t n = write(channel[1], &codes, sizeof codes);
        n += write(channel[1], &nullHandle, sizeof nullHandle);
        // Leaves without running the test framework's cleanup or flushing stdio buffers copied by
        // the fork, which could print their text twice. The status is 0 only if both values were
        // written in full.
        _exit(n == sizeof codes + sizeof nullHandle ? 0 : 1);
    }
    // The parent must give up its own write end before reading. Otherwise a child that died early
    // would leave the read waiting forever instead of returning end of file.
    close(channel[1]);
    ReportCodes codes{};
    bool nullHandle = false;
    ASSERT_EQ(read(channel[0], &codes, sizeof codes), static_cast<ssize_t>(sizeof codes));
    ASSERT_EQ(read(channel[0], &nullHandle, sizeof nullHandle),
              static_cast<ssize_t>(sizeof nullHandle));
    close(channel[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_TRUE(nullHandle);
    EXPECT_EQ(codes.afterReport, 0) << "nothing is written out before the close";
    EXPECT_EQ(codes.afterClose, ERROR_INVALID_HANDLE);
    EXPECT_EQ(codes.afterLaterWrite, ERROR_INVALID_HANDLE);
    EXPECT_EQ(codes.mode, ModeOutput);
    EXPECT_EQ(codes.waiting, 0) << "failed write-outs drop their bytes";
}

// Descriptor 1 closed under the process: the handle is taken, its
// write-outs fail.
TEST_F(StandardOutputTest, ClosedStandardOutputDescriptor) {
    // This runs in the test process itself, since the redirection can give the descriptor back,
    // unlike the handle closed in the test above.
    ReportCodes codes;
    {
        StdoutRedirect redirect("");
        codes = WriteReportAndMore();
    }
    EXPECT_EQ(codes.afterReport, 0);
    EXPECT_EQ(codes.afterClose, ERROR_INVALID_HANDLE);
    EXPECT_EQ(codes.afterLaterWrite, ERROR_INVALID_HANDLE);
    EXPECT_EQ(codes.mode, ModeOutput);
    EXPECT_EQ(codes.waiting, 0);
    // Failed write-outs do not close the record, so the later write reuses the handle instead of
    // asking for it again.
    EXPECT_EQ(PlatformCallCount("GetStdHandle"), 1u);
}

} // namespace
