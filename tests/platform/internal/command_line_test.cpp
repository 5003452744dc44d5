// The raw command line the start composes, as a program sees it, and the
// program's own token whatever argv[0] is.
#include "tests/helpers/encoder_run.h"
#include "tests/helpers/encoding.h"
#include "tests/helpers/files.h"
#include "tests/helpers/run_program.h"
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

ProgramRun RunProbe(const std::vector<std::string>& arguments) {
    return RunProgram(PLATFORM_PROBE, arguments, WithEnvironment({"PROBE_ACTION=command-line"}));
}

const std::string ProbeOnTheLine = OnTheLine(PLATFORM_PROBE);

struct Composition {
    std::vector<std::string> arguments;
    std::string line; // after the program's own token and a space
};

TEST(CommandLine, ArgumentsAreJoinedAndQuotedOnlyWhereNeeded) {
    const Composition cases[] = {
        {{"out.txt", "hello", "world"}, "out.txt hello world"},
        {{""}, "\"\""},
        {{"a", "", "b"}, "a \"\" b"},
        {{"two words"}, "\"two words\""},
        {{"tab\there"}, "\"tab\there\""},
        {{"\x01"}, "\"\x01\""},
        {{"\x1f"
          "x"},
         "\"\x1fx\""},
        {{"!"}, "!"},
        {{"\"\"x"}, "\"\"x"},         // raw fragments pass unchanged
        {{"a\"b c"}, "\"a\"b c\""},   // quotes inside are not escaped
        {{"\xe9t\xe9"}, "\xe9t\xe9"}, // bytes above 127 are not blanks
        {{"x\x7f"}, "x\x7f"},
    };
    for (const Composition& c : cases) {
        ProgramRun run = RunProbe(c.arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, ProbeOnTheLine + " " + c.line) << c.line;
    }
}

TEST(CommandLine, NoArgumentsGivesTheProgramAlone) {
    EXPECT_EQ(RunProbe({}).output, ProbeOnTheLine);
}

// The line's length with one argument of n characters.
std::string ArgumentFor(size_t lineLength) {
    return std::string(lineLength - ProbeOnTheLine.size() - 1, 'w');
}

// Windows takes 32767 characters with the terminating NUL.
TEST(CommandLine, ALineOfTheLimitStarts) {
    ProgramRun run = RunProbe({ArgumentFor(32766)});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.size(), 32766u);
    EXPECT_EQ(run.errors, "");
}

TEST(CommandLine, ALongerLineIsRefusedBeforeTheProgramStarts) {
    for (size_t length : {32767u, 32768u, 40000u}) {
        ProgramRun run = RunProbe({ArgumentFor(length)});
        EXPECT_EQ(run.status, 126);
        EXPECT_EQ(run.output, "") << "the program ran";
        ASSERT_FALSE(run.errors.empty());
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "one line: " << run.errors;
    }
}

TEST(CommandLine, QuotesCountTowardsTheLimit) {
    // 32765 characters unquoted, 32767 with the two quotes.
    std::string argument = ArgumentFor(32765);
    argument[0] = ' ';
    EXPECT_EQ(RunProbe({argument}).status, 126);
}

TEST(CommandLine, TheProgramRefusesAnOverlongLineWithoutWritingItsFile) {
    std::string program = ENCODER_PROGRAM, out = "out.txt";
    size_t fixed = OnTheLine(program).size() + 1 + out.size() + 1;
    for (size_t length : {32766u, 32767u}) {
        EncoderRun encoder = RunEncoder(program, out, {std::string(length - fixed, 'w')});
        EXPECT_EQ(encoder.run.status, length == 32766 ? 0 : 126) << length;
        EXPECT_EQ(encoder.written, length == 32766) << length;
    }
}

// The program's own token stays one token whatever argv[0] is: the
// executable's path stands in where argv[0] would vanish or swallow the
// arguments after it.
TEST(HostConditions, AnEmptyOrQuotedProgramNameLeavesEveryArgumentInPlace) {
    for (const char* name : {"", "my\"prog", "\"", "two words\"", "plain name"}) {
        ScratchDirectory scratch;
        ProgramOptions options;
        options.directory = scratch.path();
        ProgramRun run = RunProgram(
            "/bin/bash", {"-c", "exec -a \"$1\" \"$0\" out.txt hello world", ENCODER_PROGRAM, name},
            options);
        EXPECT_EQ(run.status, 0) << "argv[0] " << name;
        std::string file;
        EXPECT_TRUE(ReadWholeFile(scratch / "out.txt", &file)) << "argv[0] " << name;
        EXPECT_EQ(file, ExpectedFile("hello world")) << "argv[0] " << name;
        EXPECT_FALSE(FileExists(scratch / "hello")) << "argv[0] " << name;
    }
}

} // namespace
