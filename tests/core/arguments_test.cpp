// Argument access over the platform's command line, read anew at each call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/arguments.h"
#include "platform/process.h"

namespace {

// Writes a line into the platform's own buffer, as a host composes one, and
// puts the test binary's line back afterwards.
class ArgumentsTest : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = GetCommandLineA(); }
    void TearDown() override { Compose(saved_); }
    static void Compose(const std::string& line) {
        std::memcpy(GetCommandLineA(), line.c_str(), line.size() + 1);
    }
    static std::string At(Int32 index) {
        CountedString token = nullptr;
        ArgumentAt(index, &token);
        std::string text(token == nullptr ? "" : token, StrLength(token));
        StrRelease(&token);
        return text;
    }

  private:
    std::string saved_;
};

// Each step composes a line and asks for one argument of it. A shorter line
// leaves the longer one's bytes in the buffer past its end; a line of the
// same length puts other tokens at the same places.
TEST_F(ArgumentsTest, ReadTheLineAsItIsAtEachCall) {
    struct Step {
        const char* line;
        Int32 index;
        const char* argument;
    };
    const Step steps[] = {
        {"prog first second third fourth", 2, "second"},
        {"prog a b", 3, ""},
        {"prog a b c d", 3, "c"},
        {"prog a b c d", 4, "d"},
        {"prog one two six", 3, "six"},
        {"prog uno dos tre", 3, "tre"},
        {"prog \"x y\" z w", 2, "z"},
        {"prog \"x y\" z w", 3, "w"},
        {"prog q", 1, "q"},
        {"prog q", 2, ""},
        {"prog \"\" r s", 2, "s"},
        {"prog r s t", -1, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.line) + " @" + std::to_string(step.index));
        Compose(step.line);
        EXPECT_EQ(At(step.index), step.argument);
        EXPECT_EQ(At(step.index), step.argument) << "asked again";
    }
}

TEST_F(ArgumentsTest, CountAndAccessAgreeOnEveryArgument) {
    Compose("prog  out.txt \"two words\" \"\" x\ty \"un closed");
    const char* const expected[] = {"out.txt", "two words", "x", "y", "un closed"};
    ASSERT_EQ(ArgumentCount(), 5);
    for (Int32 index = 5; index >= 1; --index) {
        EXPECT_EQ(At(index), expected[index - 1]) << index;
    }
    EXPECT_EQ(At(6), "");
}

} // namespace
