// Operating-system failures: each records its code, stops its own step, and
// lets the operation go on with the next one.
#include "text_file_fixture.h"

#include <ostream>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"
#include "textfile/devices.h"

namespace {

class FailureTest : public TextFileTest {};

TEST_F(FailureTest, FailedCreateLeavesTheRecordClosedWithItsProceduresInstalled) {
    Assign(&record, "denied");
    FailPlatformCall("CreateFileA", 1, ERROR_ACCESS_DENIED);
    TextRewrite(&record);
    EXPECT_EQ(PendingIoError, ERROR_ACCESS_DENIED);
    EXPECT_EQ(record.mode, ModeClosed);
    EXPECT_EQ(record.handle, nullptr);
    EXPECT_EQ(record.transferProc, &DeviceWrite);
    EXPECT_EQ(record.closeProc, &DeviceClose);
    TextWriteChar(&record, '2');
    EXPECT_EQ(PendingIoError, IoNotOpenForOutput);
    TextFlush(&record);
    EXPECT_EQ(PendingIoError, IoNotOpen);
    EXPECT_FALSE(FileExists(PathOf("denied")));
}

TEST_F(FailureTest, CreateInAMissingDirectoryFails) {
    Assign(&record, "no/such/directory");
    TextRewrite(&record);
    EXPECT_NE(PendingIoError, 0);
    EXPECT_EQ(record.mode, ModeClosed);
}

TEST_F(FailureTest, FailedWriteOutDropsItsBytesAndLaterWritesGoOn) {
    OpenForOutput("dropped");
    TextWriteShort(&record, MakeName("lost"));
    FailPlatformCall("WriteFile", 1, ERROR_DISK_FULL);
    TextFlush(&record);
    EXPECT_EQ(PendingIoError, ERROR_DISK_FULL);
    EXPECT_EQ(record.bufferPos, 0);
    EXPECT_EQ(record.mode, ModeOutput);
    TextWriteShort(&record, MakeName("kept"));
    TextClose(&record);
    EXPECT_EQ(record.mode, ModeClosed);
    EXPECT_EQ(PendingIoError, ERROR_DISK_FULL);
    EXPECT_EQ(Content("dropped"), "kept");
}

// A block of 300 bytes goes out in pieces of the buffer's 128. A failed
// piece drops the rest of the block; what went out before it stays, and the
// next write goes on.
struct BlockFailure {
    const char* name;
    unsigned failingWriteOut; // the WriteFile that fails
    std::string content;      // the file, once "after" is written and it is closed
};

void PrintTo(const BlockFailure& c, std::ostream* out) {
    *out << c.name;
}

class FailedWriteOutInABlock : public TextFileTest,
                               public ::testing::WithParamInterface<BlockFailure> {};

TEST_P(FailedWriteOutInABlock, DropsTheRestOfTheBlockAndKeepsWhatWentBefore) {
    const BlockFailure& c = GetParam();
    OpenForOutput("block");
    std::string bytes(300, 'b');
    FailPlatformCall("WriteFile", c.failingWriteOut, ERROR_DISK_FULL);
    TextWriteBlock(&record, bytes.data(), 300);
    EXPECT_EQ(PendingIoError, ERROR_DISK_FULL);
    EXPECT_EQ(WriteOuts(), c.failingWriteOut);
    EXPECT_EQ(record.bufferPos, 0);
    TextWriteBlock(&record, "after", 5);
    TextClose(&record);
    EXPECT_EQ(Content("block"), c.content);
}

INSTANTIATE_TEST_SUITE_P(Pieces, FailedWriteOutInABlock,
                         ::testing::Values(BlockFailure{"First", 1, "after"},
                                           BlockFailure{"Second", 2,
                                                        std::string(128, 'b') + "after"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FailureTest, FailedWriteOutBeforeACharacterDropsTheCharacter) {
    OpenForOutput("char");
    for (int i = 0; i < 128; ++i) {
        TextWriteChar(&record, 'c');
    }
    FailPlatformCall("WriteFile", 1, ERROR_DISK_FULL);
    TextWriteChar(&record, 'd');
    EXPECT_EQ(PendingIoError, ERROR_DISK_FULL);
    EXPECT_EQ(record.bufferPos, 0);
    TextWriteChar(&record, 'e');
    TextClose(&record);
    EXPECT_EQ(Content("char"), "e");
}

TEST_F(FailureTest, FailedWriteOutAtCloseKeepsTheRecordOpen) {
    OpenForOutput("close");
    TextWriteShort(&record, MakeName("lost"));
    FailPlatformCall("WriteFile", 1, ERROR_DISK_FULL);
    TextClose(&record);
    EXPECT_EQ(PendingIoError, ERROR_DISK_FULL);
    EXPECT_EQ(record.mode, ModeOutput);
    EXPECT_EQ(PlatformCallCount("CloseHandle"), 0u);
    // The buffer is empty now, so a second close goes through.
    TextClose(&record);
    EXPECT_EQ(record.mode, ModeClosed);
    EXPECT_EQ(PlatformCallCount("CloseHandle"), 1u);
    EXPECT_EQ(Content("close"), "");
}

TEST_F(FailureTest, OpenRunsWhateverTheCloseBeforeItReported) {
    OpenForOutput("old");
    TextWriteShort(&record, MakeName("lost"));
    HANDLE oldHandle = record.handle;
    FailPlatformCall("WriteFile", 1, ERROR_DISK_FULL);
    TextRewrite(&record);
    EXPECT_EQ(PendingIoError, ERROR_DISK_FULL);
    EXPECT_EQ(record.mode, ModeOutput);
    EXPECT_EQ(PlatformCallCount("CloseHandle"), 0u) << "the old handle is never closed";
    EXPECT_EQ(PlatformCallCount("CreateFileA"), 2u);
    EXPECT_NE(record.handle, oldHandle);
    TextWriteShort(&record, MakeName("new"));
    TextClose(&record);
    EXPECT_EQ(Content("old"), "new");
    CloseHandle(oldHandle);
}

TEST_F(FailureTest, FailedCloseHandleStillClosesTheRecord) {
    OpenForOutput("handle");
    TextWriteShort(&record, MakeName("kept"));
    HANDLE file = record.handle;
    FailPlatformCall("CloseHandle", 1, ERROR_INVALID_HANDLE);
    TextClose(&record);
    EXPECT_EQ(PendingIoError, ERROR_INVALID_HANDLE);
    EXPECT_EQ(record.mode, ModeClosed);
    EXPECT_EQ(Content("handle"), "kept");
    CloseHandle(file);
}

TEST_F(FailureTest, FailedLineFlushOnACharacterDeviceIsRecorded) {
    TextAssign(&record, MakeName("/dev/null"));
    TextRewrite(&record);
    ASSERT_EQ(record.lineFlushProc, &DeviceWrite);
    TextWriteChar(&record, 'x');
    FailPlatformCall("WriteFile", 1, ERROR_GEN_FAILURE);
    TextWriteLineEnd(&record);
    EXPECT_EQ(PendingIoError, ERROR_GEN_FAILURE);
    EXPECT_EQ(record.bufferPos, 0);
    TextClose(&record);
    EXPECT_EQ(record.mode, ModeClosed);
}

TEST_F(FailureTest, FailedReadIsReported) {
    WriteWholeFile(PathOf("in"), "data");
    Assign(&record, "in");
    TextReset(&record);
    ASSERT_EQ(record.mode, ModeInput);
    FailPlatformCall("ReadFile", 1, ERROR_GEN_FAILURE);
    EXPECT_EQ(record.transferProc(&record), ERROR_GEN_FAILURE);
    EXPECT_EQ(record.bufferPos, 0);
    EXPECT_EQ(record.bufferEnd, 0);
    TextClose(&record);
}

TEST_F(FailureTest, FailedCloseOfAnInputRecordIsRecorded) {
    WriteWholeFile(PathOf("in"), "data");
    Assign(&record, "in");
    TextReset(&record);
    HANDLE file = record.handle;
    FailPlatformCall("CloseHandle", 1, ERROR_INVALID_HANDLE);
    TextClose(&record);
    EXPECT_EQ(PendingIoError, ERROR_INVALID_HANDLE);
    EXPECT_EQ(record.mode, ModeClosed);
    CloseHandle(file);
}

// Each step of the preparation of an append, failing: the file is opened
// and closed again, the record ends closed, the file is left as it was.
TEST_F(FailureTest, FailedAppendPreparationClosesTheFileAgain) {
    struct Case {
        const char* function;
        unsigned call;
    };
    const Case cases[] = {
        {"GetFileSize", 1},    {"SetFilePointer", 1}, {"ReadFile", 1},
        {"SetFilePointer", 2}, {"SetEndOfFile", 1},
    };
    const std::string before = std::string(200, '.') + "\x1A" + "tail";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.function << " call " << c.call);
        PendingIoError = 0;
        ResetFailureSwitch();
        WriteWholeFile(PathOf("append"), before);
        Assign(&record, "append");
        FailPlatformCall(c.function, c.call, ERROR_GEN_FAILURE);
        TextAppend(&record);
        EXPECT_EQ(PendingIoError, ERROR_GEN_FAILURE);
        EXPECT_EQ(record.mode, ModeClosed);
        EXPECT_EQ(record.handle, nullptr);
        EXPECT_EQ(PlatformCallCount("CreateFileA"), 1u);
        EXPECT_EQ(PlatformCallCount("CloseHandle"), 1u) << "no handle is left open";
        EXPECT_EQ(PlatformCallCount("GetFileType"), 0u);
        EXPECT_EQ(Content("append"), before);
        TextWriteChar(&record, 'x');
        EXPECT_EQ(PendingIoError, IoNotOpenForOutput);
    }
}

TEST_F(FailureTest, FailedStandardHandleMakesEveryWriteToStdOutputTryAgain) {
    for (unsigned call = 1; call <= 3; ++call) {
        FailPlatformCall("GetStdHandle", call, ERROR_INVALID_HANDLE);
    }
    TextRewrite(&StdOutput);
    EXPECT_EQ(PendingIoError, ERROR_INVALID_HANDLE);
    EXPECT_EQ(StdOutput.mode, ModeClosed);

    PendingIoError = 0;
    TextWriteShort(&StdOutput, MakeName("Runtime error "));
    EXPECT_EQ(PendingIoError, IoNotOpenForOutput);
    EXPECT_EQ(PlatformCallCount("GetStdHandle"), 2u);
    TextWriteInt(&StdOutput, 216, 0);
    EXPECT_EQ(PendingIoError, IoNotOpenForOutput);
    EXPECT_EQ(PlatformCallCount("GetStdHandle"), 3u);
    EXPECT_EQ(StdOutput.mode, ModeClosed);
    EXPECT_EQ(StdOutput.bufferPos, 0);
    EXPECT_EQ(WriteOuts(), 0u);

    TextClose(&StdOutput);
    EXPECT_EQ(PendingIoError, IoNotOpen);
}

} // namespace
