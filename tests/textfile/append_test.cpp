// Appending: writing goes on at the end of the file, or at the first 0x1A
// among its last 128 bytes, where the file is cut.
#include "platform/errors.h"
#include "tests/textfile/text_file_fixture.h"
#include "textfile/devices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

class AppendTest : public TextFileTest {};

std::string Filler(size_t n) {
    return std::string(n, '.');
}

// One file content before and after an append; what labels the failing case in the test's
// messages.
struct AppendCase {
    const char* what;
    std::string before;
    std::string after; // once "XY" has been appended
};

TEST_F(AppendTest, WritingGoesOnAtTheEndOrAtTheFirstMarkInTheLast128Bytes) {
    const std::string mark = "\x1A";
    // The longer cases are mostly 200 bytes, so the last 128 begin at offset 72. A mark at 72 cuts
    // the file there, while one at 71 is ordinary content. With marks at 100 and 150 the cut is at
    // 100; with marks at 50 and 150 the first is out of range and the cut is at 150. At exactly
    // 128 bytes the range begins at offset 0.
    const AppendCase cases[] = {
        {"empty file", "", "XY"},
        {"short file", "abc", "abcXY"},
        {"short file with a mark", "ab" + mark + "cd", "abXY"},
        {"mark as the only byte", mark, "XY"},
        {"mark as the last byte", "abc" + mark, "abcXY"},
        {"exactly 128 bytes, mark first", mark + Filler(127), "XY"},
        {"exactly 128 bytes, no mark", Filler(128), Filler(128) + "XY"},
        {"two marks in the last 128 bytes", Filler(100) + mark + Filler(49) + mark + Filler(49),
         Filler(100) + "XY"},
        {"mark before the last 128 bytes stays", Filler(50) + mark + Filler(149),
         Filler(50) + mark + Filler(149) + "XY"},
        {"mark before and in the last 128 bytes",
         Filler(50) + mark + Filler(99) + mark + Filler(49), Filler(50) + mark + Filler(99) + "XY"},
        {"mark at the first of the last 128 bytes", Filler(72) + mark + Filler(127),
         Filler(72) + "XY"},
        {"mark just before the last 128 bytes", Filler(71) + mark + Filler(128),
         Filler(71) + mark + Filler(128) + "XY"},
    };
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The error is cleared for each case, so that a failure in one does not carry over into
        // the next.
        PendingIoError = 0;
        WriteWholeFile(PathOf("append"), c.before);
        Assign(&record, "append");
        TextAppend(&record);
        EXPECT_EQ(PendingIoError, 0);
        EXPECT_EQ(record.mode, ModeOutput);
        EXPECT_EQ(record.bufferPos, 0) << "the bytes read are not written again";
        EXPECT_EQ(record.transferProc, &DeviceWrite);
        EXPECT_EQ(record.closeProc, &DeviceClose);
        TextWriteShort(&record, MakeName("XY"));
        // The content is compared only after the close, since written bytes may still be waiting
        // in the record's buffer until then.
        TextClose(&record);
        EXPECT_EQ(record.mode, ModeClosed);
        EXPECT_EQ(Content("append"), c.after);
    }
}

TEST_F(AppendTest, FileIsCutAtTheMarkEvenWhenNothingIsWritten) {
    // The literal is split because d is a hexadecimal digit and would otherwise be taken as part
    // of the escape before it.
    WriteWholeFile(PathOf("cut"), "keep\x1A"
                                  "drop");
    Assign(&record, "cut");
    TextAppend(&record);
    TextClose(&record);
    EXPECT_EQ(PendingIoError, 0);
    EXPECT_EQ(Content("cut"), "keep");
}

TEST_F(AppendTest, LongAppendGoesThroughTheBuffer) {
    WriteWholeFile(PathOf("long"), "head\x1A");
    Assign(&record, "long");
    TextAppend(&record);
    std::string body(300, 'b');
    TextWriteBlock(&record, body.data(), 300);
    // Two write-outs match a buffer of 128 bytes: 256 of the 300 bytes have gone out, and the last
    // 44 follow at TextClose.
    EXPECT_EQ(WriteOuts(), 2u);
    TextClose(&record);
    EXPECT_EQ(Content("long"), "head" + body);
}

TEST_F(AppendTest, AppendOfAMissingFileFailsAndCreatesNothing) {
    Assign(&record, "missing");
    TextAppend(&record);
    EXPECT_NE(PendingIoError, 0);
    // The record stays closed after the failure, so there is nothing for the test to close.
    EXPECT_EQ(record.mode, ModeClosed);
    EXPECT_FALSE(FileExists(PathOf("missing")));
}

// A file past 4 GiB (sparse: no disk is used) has a size whose low part
// alone would send the append into the middle of the file: the append is
// refused, and nothing there is overwritten.
TEST_F(AppendTest, AppendToAFilePast4GiBFailsAndChangesNothing) {
    // This is 4 GiB plus 5. Its low 32 bits are 5, so an append that used them alone would write
    // right behind "abcde".
    const long long size = 0x100000005LL;
    std::string path = PathOf("huge");
    WriteWholeFile(path, "abcde");
    // Extending the file this way fills it with zero bytes, which the check of the first 8 bytes
    // relies on.
    ASSERT_EQ(truncate64(path.c_str(), size), 0);
    Assign(&record, "huge");
    TextAppend(&record);
    EXPECT_EQ(PendingIoError, ERROR_FILE_TOO_LARGE);
    EXPECT_EQ(record.mode, ModeClosed);
    // Reached only if the append was wrongly accepted: the write then goes through, so that the
    // checks below show the damage it did.
    if (record.mode == ModeOutput) {
        TextWriteShort(&record, MakeName("XY"));
        TextClose(&record);
    }
    // The 64-bit calls are needed where off_t has 32 bits, which could not hold this size.
    int fd = open64(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char head[8] = {};
    EXPECT_EQ(pread(fd, head, sizeof head, 0), 8);
    struct stat64 status;
    ASSERT_EQ(fstat64(fd, &status), 0);
    close(fd);
    // The explicit length 8 keeps the three zero bytes in the expected string; without it the
    // string would end after "abcde".
    EXPECT_EQ(std::string(head, 8), std::string("abcde\0\0\0", 8));
    EXPECT_EQ(status.st_size, size);
}

// An unnamed record opened for appending writes to standard output.
TEST_F(AppendTest, UnnamedAppendWritesToStandardOutput) {
    std::string captured = PathOf("stdout");
    WriteWholeFile(captured, "");
    {
        // The inner block ends the redirect before the checks run, so the captured file holds only
        // what the record wrote.
        StdoutRedirect redirect(captured);
        TextAssign(&record, MakeName(""));
        TextAppend(&record);
        TextWriteShort(&record, MakeName("appended"));
        TextWriteLineEnd(&record);
        TextClose(&record);
    }
    EXPECT_EQ(PendingIoError, 0);
    // TextClose must leave the shared handle usable for the rest of the process: the close
    // procedure is the one that does nothing, the mode stays at output, and CloseHandle is not
    // called.
    EXPECT_EQ(record.mode, ModeOutput) << "a standard handle stays open";
    EXPECT_EQ(record.closeProc, &DeviceNoOp);
    EXPECT_EQ(PlatformCallCount("CloseHandle"), 0u);
    EXPECT_EQ(Content("stdout"), "appended\r\n");
}

} // namespace
