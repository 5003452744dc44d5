// How the 128-byte buffer fills and when it is written out.
#include "tests/textfile/text_file_fixture.h"
#include "textfile/devices.h"

namespace {

// The alphabet repeats every 26 bytes, which does not divide 128, so a dropped, doubled or shifted
// buffer changes the content: byte 0 is 'a' but byte 128 is 'y' (128 % 26 = 24).
std::string Pattern(size_t n) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<char>('a' + i % 26);
    }
    return bytes;
}

class BufferTest : public TextFileTest {};

struct BlockCase {
    int size;
    unsigned writeOuts; // during the write
    int waiting;        // bytes left in the buffer
};

// A block is written out as soon as its bytes fill the buffer, without waiting for another
// operation. 128 bytes therefore leave nothing waiting, and 300 bytes go out as 128 + 128 with 44
// left for the close.
TEST_F(BufferTest, BlockIsWrittenOutWhenItFillsTheBuffer) {
    const BlockCase cases[] = {{0, 0, 0},   {1, 0, 1},   {127, 0, 127}, {128, 1, 0},
                               {129, 1, 1}, {256, 2, 0}, {300, 2, 44}};
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.size);
        // The expected counts are for one round, while the close of an earlier round may also have
        // written out, so counting has to start again here.
        ResetFailureSwitch();
        OpenForOutput("block");
        std::string bytes = Pattern(static_cast<size_t>(c.size));
        TextWriteBlock(&record, bytes.data(), c.size);
        EXPECT_EQ(WriteOuts(), c.writeOuts);
        EXPECT_EQ(record.bufferPos, c.waiting);
        // Before the close the file holds whole buffers only: for 300 bytes that is 300 - 44 =
        // 256.
        EXPECT_EQ(Content("block"), bytes.substr(0, bytes.size() - c.waiting));
        TextClose(&record);
        EXPECT_EQ(Content("block"), bytes);
        EXPECT_EQ(record.mode, ModeClosed);
        EXPECT_EQ(PendingIoError, 0);
    }
}

// The sizes add up to 409 bytes, so 409 / 128 = 3 write-outs happen before the close and 25 bytes
// are left for it. The plain division works because a block that fills the buffer does not leave
// it full.
TEST_F(BufferTest, BlocksJoinAcrossWriteOuts) {
    OpenForOutput("blocks");
    std::string expected;
    for (int size : {100, 50, 1, 127, 128, 0, 3}) {
        std::string bytes = Pattern(static_cast<size_t>(size));
        TextWriteBlock(&record, bytes.data(), size);
        expected += bytes;
    }
    EXPECT_EQ(WriteOuts(), expected.size() / 128);
    TextClose(&record);
    EXPECT_EQ(Content("blocks"), expected);
}

// Unlike a block, a character that fills the buffer leaves it full. The 129th character first has
// the 128 waiting bytes written out and is then stored at the start, which leaves bufferPos at 1.
TEST_F(BufferTest, CharactersFillTheBufferWithoutWritingItOut) {
    OpenForOutput("chars");
    std::string bytes = Pattern(129);
    for (int i = 0; i < 128; ++i) {
        TextWriteChar(&record, bytes[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(WriteOuts(), 0u);
    EXPECT_EQ(record.bufferPos, 128);
    TextWriteChar(&record, bytes[128]);
    EXPECT_EQ(WriteOuts(), 1u);
    EXPECT_EQ(Content("chars"), bytes.substr(0, 128));
    EXPECT_EQ(record.bufferPos, 1);
    TextClose(&record);
    EXPECT_EQ(Content("chars"), bytes);
}

// Every kind of write, and the flush and close, write out a buffer that
// characters have filled.
TEST_F(BufferTest, FullBufferIsWrittenOutByTheNextOperation) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture and get the record
        // as their argument.
        void (*next)(TextFileRecord*);
        const char* added;
    };
    const Case cases[] = {
        {"empty short text", [](TextFileRecord* r) { TextWriteShort(r, MakeName("")); }, ""},
        {"empty block", [](TextFileRecord* r) { TextWriteBlock(r, "", 0); }, ""},
        {"null string", [](TextFileRecord* r) { TextWriteString(r, nullptr, 0); }, ""},
        {"character", [](TextFileRecord* r) { TextWriteChar(r, '!'); }, "!"},
        {"flush", [](TextFileRecord* r) { TextFlush(r); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetFailureSwitch();
        OpenForOutput("full");
        std::string bytes = Pattern(128);
        for (char ch : bytes) {
            TextWriteChar(&record, ch);
        }
        c.next(&record);
        EXPECT_EQ(WriteOuts(), 1u);
        EXPECT_EQ(Content("full"), bytes);
        // The full buffer goes out before the new byte is stored, so what waits now is just the
        // added text: one byte for "!", none for the others.
        EXPECT_EQ(record.bufferPos, static_cast<int>(std::string(c.added).size()));
        TextClose(&record);
        EXPECT_EQ(Content("full"), bytes + c.added);
    }
}

// The first flush finds an empty buffer and the third finds it emptied by the second, so neither
// reaches the platform and the count ends at 1.
TEST_F(BufferTest, FlushWritesWaitingBytesOnceAndAnEmptyBufferNotAtAll) {
    OpenForOutput("flush");
    TextFlush(&record);
    EXPECT_EQ(WriteOuts(), 0u);
    TextWriteShort(&record, MakeName("abc"));
    TextFlush(&record);
    TextFlush(&record);
    EXPECT_EQ(WriteOuts(), 1u);
    EXPECT_EQ(Content("flush"), "abc");
    EXPECT_EQ(PendingIoError, 0);
    TextClose(&record);
}

TEST_F(BufferTest, LineEndOnADiskFileStaysInTheBuffer) {
    OpenForOutput("lines");
    // The line end runs lineFlushProc after storing its two bytes. With the no-op installed, '2'
    // and "\r\n" simply wait as 3 bytes until the close.
    EXPECT_EQ(record.lineFlushProc, &DeviceNoOp);
    TextWriteChar(&record, '2');
    TextWriteLineEnd(&record);
    EXPECT_EQ(WriteOuts(), 0u);
    EXPECT_EQ(record.bufferPos, 3);
    TextClose(&record);
    EXPECT_EQ(Content("lines"), "2\r\n");
}

TEST_F(BufferTest, LineEndOnACharacterDeviceWritesTheLineOut) {
    // Nothing can be read back from this device, so the write-out count and the empty buffer are
    // the evidence that the line went out.
    TextAssign(&record, MakeName("/dev/null"));
    TextRewrite(&record);
    ASSERT_EQ(record.mode, ModeOutput);
    EXPECT_EQ(record.lineFlushProc, &DeviceWrite);
    TextWriteShort(&record, MakeName("line"));
    EXPECT_EQ(WriteOuts(), 0u);
    TextWriteLineEnd(&record);
    EXPECT_EQ(WriteOuts(), 1u);
    EXPECT_EQ(record.bufferPos, 0);
    TextClose(&record);
    EXPECT_EQ(PendingIoError, 0);
}

// The encoder's own output: two lines, written out by the flush in one go.
TEST_F(BufferTest, TwoLineFileIsWrittenWithOneWriteOut) {
    // The file has 3 + 11 + 2 = 16 bytes, far below 128, so no write fills the buffer. The first
    // flush and the close find it empty, which leaves the second flush as the one write-out.
    OpenForOutput("out.txt");
    TextFlush(&record);
    TextWriteChar(&record, '2');
    TextWriteLineEnd(&record);
    auto text = MakeLiteral("\xE8\x81\xF3\x90\xAA\xC1\xDE\x80\xFF\xB0\x99");
    TextWriteString(&record, text.Value(), 0);
    TextWriteLineEnd(&record);
    TextFlush(&record);
    TextClose(&record);
    EXPECT_EQ(WriteOuts(), 1u);
    EXPECT_EQ(Content("out.txt"), "2\r\n\xE8\x81\xF3\x90\xAA\xC1\xDE\x80\xFF\xB0\x99\r\n");
    EXPECT_EQ(PendingIoError, 0);
}

struct SpacesCase {
    int count;
    int earlierCode; // PendingIoError before the run
    int written;
};

// Spaces go out in runs of up to 64, and a nonzero PendingIoError stops the loop after a run, even
// if the code was there before the call. With code 5, a count of 300 ends after the first 64;
// without a code it takes four runs of 64 and one of 44.
TEST_F(BufferTest, SpacesAreWrittenInRunsThatStopAfterAnyRecordedFailure) {
    const SpacesCase cases[] = {
        {-5, 0, 0},    {0, 0, 0},     {1, 0, 1},     {64, 0, 64},   {65, 0, 65},
        {200, 0, 200}, {300, 0, 300}, {64, 103, 64}, {65, 103, 64}, {300, 5, 64},
    };
    for (const SpacesCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " spaces after code " << c.earlierCode);
        // The round before leaves its own code behind. It is cleared for the open, and the code
        // under test is set only afterwards, so that TextWriteSpaces is the first to meet it.
        PendingIoError = 0;
        OpenForOutput("spaces");
        PendingIoError = c.earlierCode;
        TextWriteSpaces(&record, c.count);
        TextClose(&record);
        EXPECT_EQ(Content("spaces"), std::string(static_cast<size_t>(c.written), ' '));
        EXPECT_EQ(PendingIoError, c.earlierCode);
    }
}

// The record is assigned but not opened. A count of zero or less returns before the mode is
// checked and records nothing, while a count of 1 reaches the check and is refused.
TEST_F(BufferTest, NoSpacesDoNotEvenPassTheGate) {
    Assign(&record, "closed");
    TextWriteSpaces(&record, 0);
    TextWriteSpaces(&record, -1);
    EXPECT_EQ(PendingIoError, 0);
    TextWriteSpaces(&record, 1);
    EXPECT_EQ(PendingIoError, IoNotOpenForOutput);
}

} // namespace
