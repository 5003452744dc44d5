// Numbers, hexadecimal digits, padded texts and counted strings as written.
#include "tests/textfile/text_file_fixture.h"
#include "textfile/writing.h"

#include <climits>
#include <cstring>

namespace {

// Gives each case a whole open, write and close, so that the expected text can be compared with
// the complete file. The close is needed before reading, because short output waits in the buffer
// until then. The write function is a plain pointer and cannot capture, so the tests hand it their
// values through static variables.
class FormatTest : public TextFileTest {
  protected:
    // What write does to a fresh file.
    std::string Written(void (*write)(TextFileRecord*)) {
        OpenForOutput("format");
        write(&record);
        TextClose(&record);
        EXPECT_EQ(PendingIoError, 0);
        return Content("format");
    }
};

std::string Spaces(size_t n) {
    return std::string(n, ' ');
}

struct DecimalCase {
    Int32 value;
    Int32 width;
    Int32 capacity;
    std::string text;
};

// The width is cut to the capacity, and to 255 at most, before padding: 12 in width 5 with
// capacity 3 becomes one space and two digits, not three spaces. A number longer than the capacity
// keeps its front, as "-21" shows, and a width below the number's length adds nothing.
TEST(FormatDecimal, DigitsSignAndPaddingWithinTheCapacity) {
    const DecimalCase cases[] = {
        {0, 0, 31, "0"},
        {7, -3, 31, "7"},
        {-5, 4, 31, "  -5"},
        {-5, 2, 31, "-5"},
        {-5, 1, 31, "-5"},
        {42, 3, 31, " 42"},
        {123456, 0, 31, "123456"},
        {INT_MAX, 0, 31, "2147483647"},
        {INT_MIN, 0, 31, "-2147483648"},
        {INT_MIN, 12, 31, " -2147483648"},
        {-1, INT_MIN, 31, "-1"},
        {42, 31, 31, Spaces(29) + "42"},
        {42, 40, 31, Spaces(29) + "42"},
        {42, INT_MAX, 255, Spaces(253) + "42"},
        {42, 300, 1000, Spaces(253) + "42"},
        {12, 5, 3, " 12"},
        {-2147483647 - 1, 0, 11, "-2147483648"},
        {-2147483647 - 1, 0, 3, "-21"},
        {5, 3, 0, ""},
        {5, 3, -4, ""},
    };
    for (const DecimalCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.value << " width " << c.width << " capacity " << c.capacity);
        // One length byte, up to 255 characters and 8 spare bytes. The 0xEE fill makes a write
        // past the allowed end visible.
        UInt8 dest[1 + 255 + 8];
        std::memset(dest, 0xEE, sizeof dest);
        // Mirrors the limits expected of FormatDecimal, which itself gets the raw capacity: -4
        // counts as 0 and 1000 as 255.
        Int32 capacity = c.capacity < 0 ? 0 : c.capacity < 255 ? c.capacity : 255;
        FormatDecimal(c.value, c.width, dest, c.capacity);
        EXPECT_EQ(TextOf(dest), c.text);
        // With capacity 3, bytes 0 to 3 may change and the rest must still be 0xEE. With capacity
        // 0 only the length byte may change.
        for (Int32 i = 1 + capacity; i < static_cast<Int32>(sizeof dest); ++i) {
            ASSERT_EQ(dest[i], 0xEE) << "byte " << i << " is past the destination";
        }
    }
}

struct IntCase {
    Int32 value;
    Int32 width;
    std::string text;
};

// Widths 31 and 32 lie on both sides of the longest number formatted as one block; beyond it the
// spaces are written separately. The sign counts towards the width, so -42 in width 100 gets 97
// spaces. Width 300 also takes the padding across several buffers.
TEST_F(FormatTest, IntegersAreRightAlignedInTheirWidth) {
    const IntCase cases[] = {
        {-5, 4, "  -5"},
        {INT_MIN, 0, "-2147483648"},
        {INT_MAX, 0, "2147483647"},
        {0, 0, "0"},
        {216, 0, "216"},
        {123, 2, "123"},
        {42, -7, "42"},
        {42, 31, Spaces(29) + "42"},
        {42, 32, Spaces(30) + "42"},
        {42, 40, Spaces(38) + "42"},
        {-42, 100, Spaces(97) + "-42"},
        {9, 300, Spaces(299) + "9"},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " width " << c.width);
        static const IntCase* current;
        // Assigned apart from the declaration, because a static initializer would run once and
        // keep the first case for all rounds.
        current = &c;
        EXPECT_EQ(
            Written([](TextFileRecord* r) { TextWriteInt(r, current->value, current->width); }),
            c.text);
    }
}

TEST_F(FormatTest, HexadecimalIsAlwaysEightUpperCaseDigits) {
    const std::pair<UInt32, const char*> cases[] = {
        {0, "00000000"},          {0xABC, "00000ABC"},      {0x1234ABCD, "1234ABCD"},
        {0xFFFFFFFF, "FFFFFFFF"}, {0x80000000, "80000000"}, {0xF, "0000000F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        static UInt32 value;
        // Set anew in each round for the lambda, which can read a static but not capture a local.
        value = c.first;
        EXPECT_EQ(Written([](TextFileRecord* r) { TextWriteHex8(r, value); }), c.second);
    }
}

struct PaddedCase {
    const char* text;
    Int32 width;
    std::string written;
};

// Both kinds of text must give the same file for the same width. Negative widths and widths no
// larger than the text add no spaces, and nothing is ever cut.
TEST_F(FormatTest, ShortTextsAndCountedStringsArePaddedInFront) {
    const PaddedCase cases[] = {
        {"", 0, ""},
        {"", 3, "   "},
        {"abc", 0, "abc"},
        {"abc", 2, "abc"},
        {"abc", 3, "abc"},
        {"abc", 5, "  abc"},
        {"abc", INT_MIN, "abc"},
        {"abc", 200, Spaces(197) + "abc"},
    };
    for (const PaddedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" width " << c.width);
        static const PaddedCase* current;
        current = &c;
        EXPECT_EQ(Written([](TextFileRecord* r) {
                      TextWritePadded(r, MakeName(current->text), current->width);
                  }),
                  c.written);
        EXPECT_EQ(Written([](TextFileRecord* r) {
                      // An empty counted string is a null pointer, so the cases with "" also check
                      // that null is padded like an empty text.
                      CountedString s = nullptr;
                      static auto abc = MakeLiteral("abc");
                      // This branch writes "abc" for any text that is not empty, so the table can
                      // hold only "" and "abc" unless the literal is chosen per case.
                      if (current->text[0] != 0) {
                          s = abc.Value();
                      }
                      TextWriteString(r, s, current->width);
                  }),
                  c.written);
    }
}

// Zero, line end and end-of-file bytes must pass unchanged. The 256 characters also fill the
// buffer twice: the 129th sends out the first half, and the second half waits for the close.
TEST_F(FormatTest, CharactersAreWrittenAsTheyAre) {
    EXPECT_EQ(Written([](TextFileRecord* r) {
                  for (int c = 0; c < 256; ++c) {
                      TextWriteChar(r, static_cast<char>(c));
                  }
              }),
              [] {
                  std::string all;
                  for (int c = 0; c < 256; ++c) {
                      all += static_cast<char>(c);
                  }
                  return all;
              }());
}

} // namespace
