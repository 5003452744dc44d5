// The tokenizer over raw command lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/arguments.h"

namespace {

// Feeds each returned cursor back in until a call yields null. Every call replaces the one string,
// and the last leaves it null, so nothing remains to release.
std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> tokens;
    CountedString token = nullptr;
    const char* cursor = line.c_str();
    for (;;) {
        cursor = NextArgument(cursor, &token);
        if (token == nullptr) {
            break;
        }
        // Copied by length, before the next call replaces the string.
        tokens.emplace_back(token, StrLength(token));
    }
    return tokens;
}

TEST(Tokenizer, SplitsRawCommandLines) {
    struct Case {
        std::string line;
        std::vector<std::string> tokens;
    };
    // Quotes switch separation off and on without ending a token, so "a b"c gives a bc, and a
    // token left empty is skipped. Outside quotes byte 0x01 separates like a space, inside it is
    // kept; bytes from 0x80 up are ordinary characters. A backslash escapes nothing. The last line
    // is written as two literals because \x01b would read as the single byte 0x1B.
    const Case cases[] = {
        {"", {}},
        {"   \t\r\n ", {}},
        {"prog a b", {"prog", "a", "b"}},
        {"  prog\t\ta  ", {"prog", "a"}},
        {"prog \"my file.txt\" \"a b\" c", {"prog", "my file.txt", "a b", "c"}},
        {"prog \"a b\"c", {"prog", "a bc"}},
        {"prog a\"b c\"d e", {"prog", "ab cd", "e"}},
        {"prog out.txt \"\" x", {"prog", "out.txt", "x"}},
        {"prog \"\"x", {"prog", "x"}},
        {"prog \"\"\"\"x", {"prog", "x"}},
        {"prog a\"\"b", {"prog", "ab"}},
        {"prog \"\"", {"prog"}},
        {"prog \"unclosed run", {"prog", "unclosed run"}},
        {"prog \"", {"prog"}},
        {"prog \" \"", {"prog", " "}},
        {"prog \"\t\x01\"", {"prog", "\t\x01"}},
        {"prog back\\slash \\\"q\\\"", {"prog", "back\\slash", "\\q\\"}},
        {"prog \x80\xff \xc3\xa9", {"prog", "\x80\xff", "\xc3\xa9"}},
        {"prog a\x01"
         "b",
         {"prog", "a", "b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tokens(c.line), c.tokens) << "line: " << c.line;
    }
}

TEST(Tokenizer, ReadsTokensOfAnyLengthWhole) {
    // Longer than a 16-bit length could hold.
    std::string word(70000, 'x');
    std::string quoted(300, ' ');
    EXPECT_EQ(Tokens("p " + word + " \"" + quoted + "\""),
              (std::vector<std::string>{"p", word, quoted}));
}

// Around the 256-byte scratch area a token is collected in: plain, with a
// quoted run across the boundary, and with quotes dropped on both sides of it.
TEST(Tokenizer, ReadsTokensAroundTheScratchAreaWhole) {
    for (size_t length : {255u, 256u, 257u, 512u}) {
        std::string word(length, 'w');
        std::string run = word;
        run[250] = ' ';
        // Quotes enclose characters 250 to 253, so the space at 250 does not split the token. The
        // raw text is two characters longer than the result: at length 255 it spans 257. The empty
        // quotes before the third word add nothing to it.
        std::string line = "p " + word + " " + run.substr(0, 250) + "\"" + run.substr(250, 4) +
                           "\"" + run.substr(254) + " \"\"" + word + " x";
        EXPECT_EQ(Tokens(line), (std::vector<std::string>{"p", word, run, word, "x"})) << length;
    }
}

TEST(Tokenizer, ReplacesWhatTheStringHeldAndStopsPastTheToken) {
    CountedString token = nullptr;
    const char* line = "first  second";
    const char* cursor = NextArgument(line, &token);
    EXPECT_EQ(std::string(token), "first");
    // The cursor rests on the first space after the token; the next call skips both spaces itself.
    EXPECT_EQ(cursor, line + 5);
    cursor = NextArgument(cursor, &token);
    EXPECT_EQ(std::string(token), "second");
    EXPECT_EQ(*cursor, '\0');
    // At the terminator a call yields null, the condition that ends the loop in Tokens.
    NextArgument(cursor, &token);
    EXPECT_EQ(token, nullptr);
}

} // namespace
