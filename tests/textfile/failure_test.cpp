// Operating-system failures: each records its code, stops its own step, and
// lets the operation go on with the next one.
#include "tests/textfile/text_file_fixture.h"

#include <ostream>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"
#include "textfile/devices.h"

namespace {

class FailureTest;

// One failure: the record is set up, the platform call fails, the step that
// meets it runs, and the step's code and the record's mode are checked
// before what follows.
struct Failure {
    const char* name;
    const char* function; // the call made to fail; null: the host refuses by itself
    unsigned call;        // which call of it
    DWORD code;
    void (*before)(FailureTest&);
    void (*step)(FailureTest&);
    UInt32 mode; // the subject's mode after the step
    void (*after)(FailureTest&);
};

void PrintTo(const Failure& c, std::ostream* out) {
    *out << c.name;
}

class FailureTest : public TextFileTest, public ::testing::WithParamInterface<Failure> {
  public:
    using TextFileTest::Assign;
    using TextFileTest::Content;
    using TextFileTest::OpenForOutput;
    using TextFileTest::PathOf;
    using TextFileTest::record;
    using TextFileTest::WriteOuts;
    TextFileRecord* subject = &record; // the record the step works on
    HANDLE handle = nullptr;           // one the step leaves open, closed at the end
    void TearDown() override {
        if (handle != nullptr) {
            CloseHandle(handle);
        }
        TextFileTest::TearDown();
    }
};

void Nothing(FailureTest&) {}

void OpenDropped(FailureTest& t) {
    t.OpenForOutput("dropped");
    TextWriteShort(&t.record, MakeName("lost"));
}

void OpenWithLostText(FailureTest& t) {
    t.OpenForOutput("file");
    TextWriteShort(&t.record, MakeName("lost"));
}

void OpenWithKeptText(FailureTest& t) {
    t.OpenForOutput("file");
    TextWriteShort(&t.record, MakeName("kept"));
    t.handle = t.record.handle;
}

void OpenInput(FailureTest& t) {
    WriteWholeFile(t.PathOf("in"), "data");
    t.Assign(&t.record, "in");
    TextReset(&t.record);
    ASSERT_EQ(t.record.mode, ModeInput);
}

void Rewrite(FailureTest& t) {
    TextRewrite(t.subject);
}

void Flush(FailureTest& t) {
    TextFlush(&t.record);
}

void Close(FailureTest& t) {
    TextClose(&t.record);
}

const Failure Failures[] = {
    {"FailedCreateLeavesTheRecordClosedWithItsProceduresInstalled", "CreateFileA", 1,
     ERROR_ACCESS_DENIED, [](FailureTest& t) { t.Assign(&t.record, "denied"); }, Rewrite,
     ModeClosed,
     [](FailureTest& t) {
         EXPECT_EQ(t.record.handle, nullptr);
         EXPECT_EQ(t.record.transferProc, &DeviceWrite);
         EXPECT_EQ(t.record.closeProc, &DeviceClose);
         TextWriteChar(&t.record, '2');
         EXPECT_EQ(PendingIoError, IoNotOpenForOutput);
         TextFlush(&t.record);
         EXPECT_EQ(PendingIoError, IoNotOpen);
         EXPECT_FALSE(FileExists(t.PathOf("denied")));
     }},
    {"CreateInAMissingDirectoryFails", nullptr, 0, 0,
     [](FailureTest& t) { t.Assign(&t.record, "no/such/directory"); }, Rewrite, ModeClosed,
     Nothing},
    {"FailedWriteOutDropsItsBytesAndLaterWritesGoOn", "WriteFile", 1, ERROR_DISK_FULL, OpenDropped,
     Flush, ModeOutput,
     [](FailureTest& t) {
         EXPECT_EQ(t.record.bufferPos, 0);
         TextWriteShort(&t.record, MakeName("kept"));
         TextClose(&t.record);
         EXPECT_EQ(t.record.mode, ModeClosed);
         EXPECT_EQ(PendingIoError, ERROR_DISK_FULL);
         EXPECT_EQ(t.Content("dropped"), "kept");
     }},
    // A block of 300 bytes goes out in pieces of the buffer's 128. A failed
    // piece drops the rest of the block; what went out before it stays, and
    // the next write goes on.
    {"FailedFirstPieceOfABlockDropsTheRestOfTheBlock", "WriteFile", 1, ERROR_DISK_FULL,
     [](FailureTest& t) { t.OpenForOutput("block"); },
     [](FailureTest& t) { TextWriteBlock(&t.record, std::string(300, 'b').data(), 300); },
     ModeOutput,
     [](FailureTest& t) {
         EXPECT_EQ(t.WriteOuts(), 1u);
         EXPECT_EQ(t.record.bufferPos, 0);
         TextWriteBlock(&t.record, "after", 5);
         TextClose(&t.record);
         EXPECT_EQ(t.Content("block"), "after");
     }},
    {"FailedSecondPieceOfABlockKeepsWhatWentBefore", "WriteFile", 2, ERROR_DISK_FULL,
     [](FailureTest& t) { t.OpenForOutput("block"); },
     [](FailureTest& t) { TextWriteBlock(&t.record, std::string(300, 'b').data(), 300); },
     ModeOutput,
     [](FailureTest& t) {
         EXPECT_EQ(t.WriteOuts(), 2u);
         EXPECT_EQ(t.record.bufferPos, 0);
         TextWriteBlock(&t.record, "after", 5);
         TextClose(&t.record);
         EXPECT_EQ(t.Content("block"), std::string(128, 'b') + "after");
     }},
    {"FailedWriteOutBeforeACharacterDropsTheCharacter", "WriteFile", 1, ERROR_DISK_FULL,
     [](FailureTest& t) {
         t.OpenForOutput("char");
         for (int i = 0; i < 128; ++i) {
             TextWriteChar(&t.record, 'c');
         }
     },
     [](FailureTest& t) { TextWriteChar(&t.record, 'd'); }, ModeOutput,
     [](FailureTest& t) {
         EXPECT_EQ(t.record.bufferPos, 0);
         TextWriteChar(&t.record, 'e');
         TextClose(&t.record);
         EXPECT_EQ(t.Content("char"), "e");
     }},
    {"FailedWriteOutAtCloseKeepsTheRecordOpen", "WriteFile", 1, ERROR_DISK_FULL, OpenWithLostText,
     Close, ModeOutput,
     [](FailureTest& t) {
         EXPECT_EQ(PlatformCallCount("CloseHandle"), 0u);
         // The buffer is empty now, so a second close goes through.
         TextClose(&t.record);
         EXPECT_EQ(t.record.mode, ModeClosed);
         EXPECT_EQ(PlatformCallCount("CloseHandle"), 1u);
         EXPECT_EQ(t.Content("file"), "");
     }},
    {"OpenRunsWhateverTheCloseBeforeItReported", "WriteFile", 1, ERROR_DISK_FULL,
     [](FailureTest& t) {
         OpenWithLostText(t);
         t.handle = t.record.handle;
     },
     Rewrite, ModeOutput,
     [](FailureTest& t) {
         EXPECT_EQ(PlatformCallCount("CloseHandle"), 0u) << "the old handle is never closed";
         EXPECT_EQ(PlatformCallCount("CreateFileA"), 2u);
         EXPECT_NE(t.record.handle, t.handle);
         TextWriteShort(&t.record, MakeName("new"));
         TextClose(&t.record);
         EXPECT_EQ(t.Content("file"), "new");
     }},
    {"FailedCloseHandleStillClosesTheRecord", "CloseHandle", 1, ERROR_INVALID_HANDLE,
     OpenWithKeptText, Close, ModeClosed,
     [](FailureTest& t) { EXPECT_EQ(t.Content("file"), "kept"); }},
    {"FailedLineFlushOnACharacterDeviceIsRecorded", "WriteFile", 1, ERROR_GEN_FAILURE,
     [](FailureTest& t) {
         TextAssign(&t.record, MakeName("/dev/null"));
         TextRewrite(&t.record);
         ASSERT_EQ(t.record.lineFlushProc, &DeviceWrite);
         TextWriteChar(&t.record, 'x');
     },
     [](FailureTest& t) { TextWriteLineEnd(&t.record); }, ModeOutput,
     [](FailureTest& t) {
         EXPECT_EQ(t.record.bufferPos, 0);
         TextClose(&t.record);
         EXPECT_EQ(t.record.mode, ModeClosed);
     }},
    // The transfer's own result carries the code; the step records it as
    // the callers of the transfer do.
    {"FailedReadIsReported", "ReadFile", 1, ERROR_GEN_FAILURE, OpenInput,
     [](FailureTest& t) { PendingIoError = static_cast<Int32>(t.record.transferProc(&t.record)); },
     ModeInput,
     [](FailureTest& t) {
         EXPECT_EQ(t.record.bufferPos, 0);
         EXPECT_EQ(t.record.bufferEnd, 0);
         TextClose(&t.record);
     }},
    {"FailedCloseOfAnInputRecordIsRecorded", "CloseHandle", 1, ERROR_INVALID_HANDLE,
     [](FailureTest& t) {
         OpenInput(t);
         t.handle = t.record.handle;
     },
     Close, ModeClosed, Nothing},
    {"FailedStandardHandleMakesEveryWriteToStdOutputTryAgain", "GetStdHandle", 1,
     ERROR_INVALID_HANDLE,
     [](FailureTest& t) {
         t.subject = &StdOutput;
         for (unsigned call = 2; call <= 3; ++call) {
             FailPlatformCall("GetStdHandle", call, ERROR_INVALID_HANDLE);
         }
     },
     Rewrite, ModeClosed,
     [](FailureTest& t) {
         PendingIoError = 0;
         TextWriteShort(&StdOutput, MakeName("Runtime error "));
         EXPECT_EQ(PendingIoError, IoNotOpenForOutput);
         EXPECT_EQ(PlatformCallCount("GetStdHandle"), 2u);
         TextWriteInt(&StdOutput, 216, 0);
         EXPECT_EQ(PendingIoError, IoNotOpenForOutput);
         EXPECT_EQ(PlatformCallCount("GetStdHandle"), 3u);
         EXPECT_EQ(StdOutput.mode, ModeClosed);
         EXPECT_EQ(StdOutput.bufferPos, 0);
         EXPECT_EQ(t.WriteOuts(), 0u);
         TextClose(&StdOutput);
         EXPECT_EQ(PendingIoError, IoNotOpen);
     }},
};

TEST_P(FailureTest, RecordsItsCodeAndStopsOnlyItsStep) {
    const Failure& c = GetParam();
    c.before(*this);
    if (c.function != nullptr) {
        FailPlatformCall(c.function, c.call, c.code);
    }
    c.step(*this);
    if (c.function != nullptr) {
        EXPECT_EQ(PendingIoError, static_cast<Int32>(c.code));
    } else {
        EXPECT_NE(PendingIoError, 0);
    }
    EXPECT_EQ(subject->mode, c.mode);
    c.after(*this);
}

INSTANTIATE_TEST_SUITE_P(Steps, FailureTest, ::testing::ValuesIn(Failures),
                         [](const auto& info) { return std::string(info.param.name); });

class AppendFailureTest : public TextFileTest {};

// Each step of the preparation of an append, failing: the file is opened
// and closed again, the record ends closed, the file is left as it was.
TEST_F(AppendFailureTest, FailedAppendPreparationClosesTheFileAgain) {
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

// A padded number that a failed write-out cuts. A width up to the number
// text's 31 characters is formatted as one block, so a cut anywhere in it
// drops the rest of it; a wider one is its spaces and then its digits, so a
// cut in the spaces drops only the rest of the spaces.
struct NumberCut {
    Int32 width;
    Int32 cut;           // characters of the padded number in the failed write-out
    std::string content; // the file, once "after" is written and it is closed
};

void PrintTo(const NumberCut& c, std::ostream* out) {
    *out << "width " << c.width << ", cut " << c.cut;
}

class PaddedNumberCutTest : public TextFileTest, public ::testing::WithParamInterface<NumberCut> {};

TEST_P(PaddedNumberCutTest, DropsTheRestOfTheBlockItFallsIn) {
    const NumberCut& c = GetParam();
    OpenForOutput("number");
    const std::string before(static_cast<size_t>(TextBufferSize - c.cut), '.');
    TextWriteBlock(&record, before.data(), static_cast<Int32>(before.size()));
    ASSERT_EQ(WriteOuts(), 0u);
    FailPlatformCall("WriteFile", 1, ERROR_DISK_FULL);
    TextWriteInt(&record, 12345, c.width);
    EXPECT_EQ(PendingIoError, ERROR_DISK_FULL);
    EXPECT_EQ(WriteOuts(), 1u);
    TextWriteBlock(&record, "after", 5);
    TextClose(&record);
    EXPECT_EQ(Content("number"), c.content);
}

// The number 12345: the cut falls in the spaces in front (1), right after
// them, or between the digits.
INSTANTIATE_TEST_SUITE_P(
    Widths, PaddedNumberCutTest,
    ::testing::Values(NumberCut{30, 1, "after"}, NumberCut{30, 25, "after"},
                      NumberCut{30, 27, "after"}, NumberCut{31, 1, "after"},
                      NumberCut{31, 26, "after"}, NumberCut{31, 28, "after"},
                      NumberCut{32, 1, "12345after"}, NumberCut{32, 27, "12345after"},
                      NumberCut{32, 29, "after"}, NumberCut{40, 1, "12345after"},
                      NumberCut{40, 35, "12345after"}, NumberCut{40, 37, "after"}),
    [](const auto& info) {
        return "Width" + std::to_string(info.param.width) + "Cut" + std::to_string(info.param.cut);
    });

} // namespace
