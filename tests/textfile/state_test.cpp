// Binding, opening, flushing and closing: every mode transition and the
// codes of this layer's own.
#include "tests/textfile/text_file_fixture.h"

#include <cstring>
#include <ostream>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"
#include "textfile/devices.h"

namespace {

// The using-declarations make these protected fixture members public, because the lambdas in
// Reopenings work on a StateTest& from outside the class.
class StateTest : public TextFileTest {
  public:
    using TextFileTest::Content;
    using TextFileTest::record;
    using TextFileTest::WriteOuts;
};

TEST_F(StateTest, AssignPreparesAClosedRecord) {
    // Filling every byte with 0x5A first means that a field TextAssign fails to set shows up
    // below, and that userData can be seen to stay untouched.
    std::memset(&record, 0x5A, sizeof record);
    TextAssign(&record, MakeName("some name"));
    EXPECT_EQ(record.handle, nullptr);
    EXPECT_EQ(record.mode, ModeClosed);
    EXPECT_EQ(record.bufferSize, 128);
    EXPECT_EQ(record.bufferPos, 0);
    EXPECT_EQ(record.bufferEnd, 0);
    EXPECT_EQ(record.bufferPtr, record.buffer);
    EXPECT_EQ(record.openProc, &DeviceOpen);
    EXPECT_EQ(record.transferProc, nullptr);
    EXPECT_EQ(record.lineFlushProc, nullptr);
    EXPECT_EQ(record.closeProc, nullptr);
    EXPECT_STREQ(record.name, "some name");
    for (Byte b : record.userData) {
        EXPECT_EQ(b, 0x5A) << "userData is the caller's";
    }
}

TEST_F(StateTest, NamesOfEveryLengthUpTo255AreKeptWhole) {
    // 255 is the longest name a length byte can express, and 0 must give an empty string.
    for (size_t length : {0u, 1u, 79u, 80u, 254u, 255u}) {
        SCOPED_TRACE(length);
        // With no NUL left anywhere in the array, the comparison holds only if TextAssign writes
        // the terminator itself, even after 255 characters.
        std::memset(record.name, 'x', sizeof record.name);
        std::string name(length, 'n');
        TextAssign(&record, MakeName(name));
        EXPECT_EQ(std::string(record.name), name);
    }
}

TEST_F(StateTest, LongPathIsCreatedUnderItsWholeName) {
    // Directory, separator and name together come to 255 characters, the most MakeName takes: a
    // scratch path of 20 gives 255 - 20 - 1 = 234 letters.
    std::string name(255 - scratch.path().size() - 1, 'L');
    OpenForOutput(name);
    TextWriteShort(&record, MakeName("long"));
    TextClose(&record);
    EXPECT_EQ(Content(name), "long");
}

TEST_F(StateTest, AssignAbandonsAnOpenRecordWithoutClosingIt) {
    OpenForOutput("abandoned");
    TextWriteShort(&record, MakeName("lost"));
    // TextAssign clears record.handle without closing it, so this copy is the test's one way to
    // close the file, which it does after checking the CloseHandle count.
    HANDLE file = record.handle;
    TextAssign(&record, MakeName(PathOf("abandoned")));
    EXPECT_EQ(record.mode, ModeClosed);
    // The four characters of "lost" were still in the buffer; rebinding drops them, so there is no
    // WriteFile and the file stays empty.
    EXPECT_EQ(record.bufferPos, 0);
    EXPECT_EQ(PlatformCallCount("CloseHandle"), 0u);
    EXPECT_EQ(WriteOuts(), 0u);
    EXPECT_EQ(Content("abandoned"), "");
    CloseHandle(file);
}

TEST_F(StateTest, OpeningANeverBoundRecordChangesNothing) {
    // Covers the neighbours of the range ModeClosed to ModeAppend and both ends of UInt32.
    for (UInt32 mode : {0u, ModeClosed - 1, ModeAppend + 1, 0xFFFFFFFFu}) {
        for (void (*open)(TextFileRecord*) : {&TextReset, &TextRewrite, &TextAppend}) {
            SCOPED_TRACE(mode);
            PendingIoError = 0;
            TextFileRecord unbound;
            // The pattern makes the procedure pointers junk as well, so the mode has to be
            // rejected before any of them is called, and any field written shows in the memcmp.
            std::memset(&unbound, 0xA5, sizeof unbound);
            unbound.mode = mode;
            TextFileRecord before = unbound;
            open(&unbound);
            EXPECT_EQ(PendingIoError, IoNotAssigned);
            EXPECT_EQ(std::memcmp(&unbound, &before, sizeof unbound), 0);
        }
    }
    EXPECT_EQ(PlatformCallCount("*"), 0u);
}

TEST_F(StateTest, ResetOpensAnExistingFileForInput) {
    WriteWholeFile(PathOf("in"), "input bytes");
    Assign(&record, "in");
    TextReset(&record);
    EXPECT_EQ(PendingIoError, 0);
    EXPECT_EQ(record.mode, ModeInput);
    EXPECT_EQ(record.transferProc, &DeviceRead);
    EXPECT_EQ(record.closeProc, &DeviceClose);
    EXPECT_EQ(record.lineFlushProc, &DeviceNoOp);

    // Calling transferProc directly shows its contract: it fills the buffer from the start and
    // sets bufferEnd to the bytes read, 11 here. At the end of the file it still returns 0 and
    // leaves bufferEnd at 0.
    EXPECT_EQ(record.transferProc(&record), 0);
    EXPECT_EQ(record.bufferPos, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record.buffer), record.bufferEnd), "input bytes");
    EXPECT_EQ(record.transferProc(&record), 0);
    EXPECT_EQ(record.bufferEnd, 0) << "at the end of the file";

    TextFlush(&record);
    EXPECT_EQ(PendingIoError, 0) << "flushing input does nothing";
    TextWriteChar(&record, 'x');
    EXPECT_EQ(PendingIoError, IoNotOpenForOutput);
    // The refused write left its code, and a successful close would not clear it, so the next
    // check needs a fresh start.
    PendingIoError = 0;
    TextClose(&record);
    EXPECT_EQ(PendingIoError, 0);
    EXPECT_EQ(record.mode, ModeClosed);
    EXPECT_EQ(Content("in"), "input bytes");
}

TEST_F(StateTest, InputFromACharacterDeviceHasNoLineFlush) {
    TextAssign(&record, MakeName("/dev/null"));
    TextReset(&record);
    ASSERT_EQ(record.mode, ModeInput);
    EXPECT_EQ(record.lineFlushProc, &DeviceNoOp);
    // For input, the no-op line flush is chosen without asking what kind of device the handle is.
    EXPECT_EQ(PlatformCallCount("GetFileType"), 0u);
    TextClose(&record);
}

TEST_F(StateTest, ResetOfAMissingFileRecordsTheSystemsCode) {
    Assign(&record, "missing");
    TextReset(&record);
    EXPECT_EQ(PendingIoError, ERROR_FILE_NOT_FOUND);
    // A failed open leaves the record closed with no handle, and TextReset does not create the
    // file.
    EXPECT_EQ(record.mode, ModeClosed);
    EXPECT_EQ(record.handle, nullptr);
    EXPECT_FALSE(FileExists(PathOf("missing")));
}

TEST_F(StateTest, RewriteCreatesTheFileAnew) {
    WriteWholeFile(PathOf("old"), "old content that is longer");
    OpenForOutput("old");
    // The old content goes at the open, before anything is written. Overwriting in place would end
    // as "new content that is longer".
    EXPECT_EQ(Content("old"), "");
    EXPECT_EQ(record.transferProc, &DeviceWrite);
    EXPECT_EQ(record.closeProc, &DeviceClose);
    TextWriteShort(&record, MakeName("new"));
    TextClose(&record);
    EXPECT_EQ(record.mode, ModeClosed);
    EXPECT_EQ(Content("old"), "new");
    EXPECT_EQ(PendingIoError, 0);
}

// Opening a record that is open for output writes out what waits, closes it
// and opens it anew in the mode asked for.
struct Reopening {
    const char* name;
    void (*open)(TextFileRecord*);
    const char* waiting; // written before the second open
    UInt32 mode;         // the mode it is opened in
    // Checks particular to the case; a plain function pointer captures nothing, so the running
    // test is passed in.
    void (*after)(StateTest&);
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const Reopening& c, std::ostream* out) {
    *out << c.name;
}

class ReopeningTest : public StateTest, public ::testing::WithParamInterface<Reopening> {};

TEST_P(ReopeningTest, OpeningAnOpenRecordClosesItFirst) {
    const Reopening& c = GetParam();
    OpenForOutput("again");
    TextWriteShort(&record, MakeName(c.waiting));
    // Restarts the call counts, so that those checked below cover the second open alone and not
    // the CreateFileA of OpenForOutput.
    ResetFailureSwitch();
    c.open(&record);
    EXPECT_EQ(PendingIoError, 0);
    EXPECT_EQ(record.mode, c.mode);
    EXPECT_EQ(PlatformCallCount("CloseHandle"), 1u);
    c.after(*this);
}

const Reopening Reopenings[] = {
    {"RewriteWritesOutClosesAndCreatesAnew", &TextRewrite, "waiting", ModeOutput,
     [](StateTest& t) {
         // "waiting" is shorter than the 128-byte buffer, so it reaches the file only through this
         // one write-out, and the new creation then empties the file.
         EXPECT_EQ(t.WriteOuts(), 1u);
         EXPECT_EQ(PlatformCallCount("CreateFileA"), 1u);
         EXPECT_EQ(t.Content("again"), "") << "created anew after the write-out";
         TextWriteShort(&t.record, MakeName("second"));
         TextClose(&t.record);
         EXPECT_EQ(t.Content("again"), "second");
     }},
    {"ResetOfAnOutputRecordReadsWhatWasWritten", &TextReset, "written", ModeInput,
     [](StateTest& t) {
         // Reading the text back proves that the buffer was written out before the file was opened
         // for input.
         EXPECT_EQ(t.record.transferProc(&t.record), 0);
         EXPECT_EQ(std::string(reinterpret_cast<char*>(t.record.buffer), t.record.bufferEnd),
                   "written");
         TextClose(&t.record);
         EXPECT_EQ(PendingIoError, 0);
     }},
    {"AppendGoesOnAtTheMarkWritten", &TextAppend, "first\x1A", ModeOutput,
     [](StateTest& t) {
         // Writing resumes on the 0x1A byte, not after it: "second" replaces the mark, which
         // leaves 5 + 6 = 11 characters. The record's mode is then ModeOutput, not ModeAppend.
         TextWriteShort(&t.record, MakeName("second"));
         TextClose(&t.record);
         EXPECT_EQ(t.Content("again"), "firstsecond");
     }},
};

INSTANTIATE_TEST_SUITE_P(Modes, ReopeningTest, ::testing::ValuesIn(Reopenings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StateTest, ClosedRecordsAreNotFlushedClosedOrWritten) {
    struct Case {
        const char* what;
        TextFileRecord* target;
        void (*operation)(TextFileRecord*);
        Int32 code;
    };
    static TextFileRecord named;
    // Closing the never-opened StdInput is the one case that leaves 0; the same call on StdOutput
    // gives IoNotOpen. The null string gets the same code as other writes to a closed record.
    const Case cases[] = {
        {"flush of a closed record", &named, &TextFlush, IoNotOpen},
        {"close of a closed record", &named, &TextClose, IoNotOpen},
        {"flush of StdInput", &StdInput, &TextFlush, IoNotOpen},
        {"close of the never-opened StdInput", &StdInput, &TextClose, 0},
        {"close of the never-opened StdOutput", &StdOutput, &TextClose, IoNotOpen},
        {"flush of the never-opened StdOutput", &StdOutput, &TextFlush, IoNotOpen},
        {"character to a closed record", &named, [](TextFileRecord* r) { TextWriteChar(r, 'x'); },
         IoNotOpenForOutput},
        {"block to a closed record", &named, [](TextFileRecord* r) { TextWriteBlock(r, "xyz", 3); },
         IoNotOpenForOutput},
        {"line end to a closed record", &named, &TextWriteLineEnd, IoNotOpenForOutput},
        {"number to a closed record", &named, [](TextFileRecord* r) { TextWriteInt(r, 5, 0); },
         IoNotOpenForOutput},
        {"null string to a closed record", &named,
         [](TextFileRecord* r) { TextWriteString(r, nullptr, 0); }, IoNotOpenForOutput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts with a freshly bound record and no pending code, since a code left by
        // the previous case would hide a missing one.
        TextAssign(&named, MakeName(PathOf("named")));
        PendingIoError = 0;
        c.operation(c.target);
        EXPECT_EQ(PendingIoError, c.code);
        EXPECT_EQ(c.target->mode, ModeClosed);
        EXPECT_EQ(c.target->bufferPos, 0);
    }
    EXPECT_EQ(PlatformCallCount("*"), 0u);
    EXPECT_FALSE(FileExists(PathOf("named")));
}

TEST_F(StateTest, CloseOfAClosedRecordAfterAFullCycle) {
    OpenForOutput("cycle");
    TextClose(&record);
    EXPECT_EQ(PendingIoError, 0);
    // The second close is refused on the record's mode, so CloseHandle is not called again on a
    // handle already given up.
    TextClose(&record);
    EXPECT_EQ(PendingIoError, IoNotOpen);
    EXPECT_EQ(PlatformCallCount("CloseHandle"), 1u);
}

TEST_F(StateTest, PendingCodeIsOverwrittenButNeverCleared) {
    Assign(&record, "codes");
    TextFlush(&record);
    EXPECT_EQ(PendingIoError, IoNotOpen);
    TextWriteChar(&record, 'x');
    EXPECT_EQ(PendingIoError, IoNotOpenForOutput);
    // A pending code does not block later calls: the open, the write and the close all take effect
    // while IoNotOpenForOutput stays in place.
    TextRewrite(&record);
    TextWriteChar(&record, 'x');
    TextClose(&record);
    EXPECT_EQ(PendingIoError, IoNotOpenForOutput) << "success leaves the code";
    EXPECT_EQ(Content("codes"), "x");
}

} // namespace
