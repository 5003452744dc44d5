// decode in real processes: the encoder's files come back as the joined
// text, byte for byte; anything else is refused with one line on standard
// error, no output and a status of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/helpers/encoder_run.h"
#include "tests/helpers/encoding.h"
#include "tests/helpers/files.h"
#include "tests/helpers/run_program.h"

namespace {

const std::string Encoder = ENCODER_PROGRAM;
const std::string Decode = DECODE_PROGRAM;

struct RoundTrip {
    const char* name;
    std::vector<std::string> words;
};

class DecodeRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(DecodeRoundTrip, GivesBackTheJoinedText) {
    ScratchDirectory scratch;
    const std::vector<std::string>& words = GetParam().words;
    EncoderRun encoded = RunEncoderIn(scratch, Encoder, "out.txt", words);
    ASSERT_EQ(encoded.run.status, 0) << encoded.run.errors;
    ASSERT_TRUE(encoded.written);
    ASSERT_EQ(encoded.file, ExpectedFile(Joined(words)));

    ProgramRun decoded = RunProgram(Decode, {scratch / "out.txt"});
    EXPECT_EQ(decoded.status, 0);
    EXPECT_EQ(decoded.signal, 0);
    EXPECT_EQ(decoded.errors, "");
    EXPECT_EQ(decoded.output, Joined(words));
}

// Lengths around the scramble's 256-byte period and the text buffer's 128, and
// a text of 32 000 bytes, close to what a command line can carry.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecodeRoundTrip,
    ::testing::Values(
        RoundTrip{"OneLetter", {"a"}}, RoundTrip{"TwoWords", {"hello", "world"}},
        RoundTrip{"QuotedSpaces", {"a b", "c"}}, RoundTrip{"Punctuation", {"x'y", "\\z", "!#$%&"}},
        RoundTrip{"HighBytes", {"\xC3\xA9t\xC3\xA9", "\xFF\x80\x81"}},
        RoundTrip{"ControlInQuotes", {"tab\there", "bell\a"}},
        RoundTrip{"Below128", {Repeat("abc", 127)}}, RoundTrip{"At128", {Repeat("abc", 128)}},
        RoundTrip{"Below256", {Repeat("word", 255)}}, RoundTrip{"At256", {Repeat("word", 256)}},
        RoundTrip{"Above256", {Repeat("xyz", 300)}},
        RoundTrip{"ManyWords", std::vector<std::string>(200, "w")},
        RoundTrip{"NearTheLineLimit", std::vector<std::string>(320, Repeat("0123456789", 99))}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

struct BadFile {
    const char* name;
    std::string content;
    const char* problem; // part of the one line on standard error
};

class DecodeRefuses : public ::testing::TestWithParam<BadFile> {};

TEST_P(DecodeRefuses, NamesTheProblemAndPrintsNothing) {
    ScratchDirectory scratch;
    WriteWholeFile(scratch / "bad", GetParam().content);
    ProgramRun run = RunProgram(Decode, {scratch / "bad"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "decode: " + (scratch / "bad") +
                              ": not an encoder file: " + GetParam().problem + "\n");
}

// A good file for "hi" to cut and damage.
const std::string Good = ExpectedFile("hi");

INSTANTIATE_TEST_SUITE_P(
    Files, DecodeRefuses,
    ::testing::Values(
        BadFile{"Empty", "", "empty file"},
        BadFile{"OtherTag", "1" + Good.substr(1), "no format tag \"2\" at the start"},
        BadFile{"PlainText", "hello world\r\n", "no format tag \"2\" at the start"},
        BadFile{"TagOnly", "2", "no CR LF after the format tag"},
        BadFile{"TagLineEndsInLf", "2\n" + Good.substr(3), "no CR LF after the format tag"},
        BadFile{"TagLineOnly", "2\r\n", "short file: no CR LF after the text line"},
        BadFile{"CutInText", Good.substr(0, Good.size() - 3),
                "short file: no CR LF after the text line"},
        BadFile{"CutInLineEnd", Good.substr(0, Good.size() - 1),
                "short file: no CR LF after the text line"},
        BadFile{"TextEndsInLf", Good.substr(0, Good.size() - 2) + "\n",
                "short file: no CR LF after the text line"},
        BadFile{"EmptyText", "2\r\n\r\n", "empty text line"},
        BadFile{"ExtraLineAtEnd", Good + "\r\n", "extra line end inside the text line"},
        BadFile{"ExtraLineAfterTag", "2\r\n\r\n" + Good.substr(3),
                "extra line end inside the text line"},
        BadFile{"ThirdLine", Good + ExpectedFile("hi").substr(3),
                "extra line end inside the text line"},
        // No file the encoder writes exceeds 32771 bytes (the longest command
        // line and the format's 5): one byte more is too large, whatever the
        // bytes are.
        BadFile{"OneByteTooLarge", Repeat("x", 32772), "larger than any file the encoder writes"},
        BadFile{"GoodStartOfAMebibyte", Good + Repeat("y", 1 << 20),
                "larger than any file the encoder writes"},
        // A 0 byte once unscrambled: the stored byte is the scramble byte itself.
        BadFile{"ZeroByte",
                "2\r\n" + std::string(1, static_cast<char>(ExpectedFile("a")[3] ^ 'a')) + "\r\n",
                "the decoded text holds a 0 byte, which no command line carries"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// A word may carry CR LF of its own (quoted on the command line); past the
// scrambled part it reaches the file as it stands, and the file then has
// more than two lines. decode cannot tell it from a damaged file and refuses
// it rather than guess.
TEST(Decode, TextWithALineEndOfItsOwnIsRefused) {
    ScratchDirectory scratch;
    std::string word = Repeat("x", 300) + "\r\n" + "y";
    EncoderRun encoded = RunEncoderIn(scratch, Encoder, "out.txt", {word});
    ASSERT_EQ(encoded.run.status, 0);
    ASSERT_TRUE(encoded.written);
    ASSERT_EQ(encoded.file, ExpectedFile(word));
    ProgramRun decoded = RunProgram(Decode, {scratch / "out.txt"});
    EXPECT_EQ(decoded.status, 3);
    EXPECT_EQ(decoded.output, "");
    EXPECT_EQ(decoded.errors, "decode: " + (scratch / "out.txt") +
                                  ": not an encoder file: extra line end inside the text line\n");
}

// The largest file the encoder can write, a text of 32766 bytes, decodes.
TEST(Decode, TheLargestFileDecodes) {
    ScratchDirectory scratch;
    std::string text = Repeat("0123456789", 3277).substr(0, 32766);
    WriteWholeFile(scratch / "largest", ExpectedFile(text));
    ProgramRun run = RunProgram(Decode, {scratch / "largest"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, text);
}

// An endless input is refused as too large once one byte more than the
// largest file has come, and nothing past it is read: decode reads a pipe
// (through /proc/self/fd) holding 60000 bytes and leaves all but 32772 of
// them in it.
TEST(Decode, AnEndlessInputIsRefusedAfterOneByteMore) {
    ProgramRun zero = RunProgram(Decode, {"/dev/zero"});
    EXPECT_EQ(zero.status, 3);
    EXPECT_EQ(zero.errors,
              "decode: /dev/zero: not an encoder file: larger than any file the encoder writes\n");

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string bytes = Repeat("z", 60000);
    ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(ends[1]);
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_RDWR);
        if (null < 0 || dup2(ends[0], 3) < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 ||
            dup2(null, 2) < 0) {
            _exit(126);
        }
        execl(Decode.c_str(), Decode.c_str(), "/proc/self/fd/3", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    std::string rest;
    char chunk[4096];
    for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;) {
        rest.append(chunk, static_cast<size_t>(got));
    }
    close(ends[0]);
    EXPECT_EQ(rest.size(), 60000u - 32772u);
}

// A name whose links lead round in a circle has a message of its own.
TEST(Decode, SymbolicLinkLoopHasItsOwnMessage) {
    ScratchDirectory scratch;
    ASSERT_EQ(symlink("loop-b", (scratch / "loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", (scratch / "loop-b").c_str()), 0);
    ProgramRun run = RunProgram(Decode, {scratch / "loop-a"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "decode: " + (scratch / "loop-a") +
                              ": cannot read: Too many levels of symbolic links\n");
}

TEST(Decode, MissingFileIsUnreadable) {
    ScratchDirectory scratch;
    ProgramRun run = RunProgram(Decode, {scratch / "absent"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors,
              "decode: " + (scratch / "absent") + ": cannot read: No such file or directory\n");
}

// Windows' CreateFileA takes a name of at most 260 characters (MAX_PATH with
// its NUL) and refuses a longer one as too long before any file system sees
// it; a shorter name with a component over 255 characters names no file
// that can exist, and is a missing file. Names relative to the folder, so
// that the lengths are the names' own.
TEST(Decode, LongMissingNameIsMissingUpTo260Characters) {
    ScratchDirectory scratch;
    struct LongName {
        int length;
        const char* problem;
    };
    for (LongName name :
         {LongName{255, "No such file or directory"}, LongName{256, "No such file or directory"},
          LongName{260, "No such file or directory"}, LongName{261, "File name too long"},
          LongName{270, "File name too long"}}) {
        ProgramOptions options;
        options.directory = scratch.path();
        std::string missing = Repeat("x", name.length);
        ProgramRun run = RunProgram(Decode, {missing}, options);
        EXPECT_EQ(run.status, 2) << name.length;
        EXPECT_EQ(run.output, "") << name.length;
        EXPECT_EQ(run.errors, "decode: " + missing + ": cannot read: " + name.problem + "\n")
            << name.length << " characters";
    }
}

TEST(Decode, DirectoryIsUnreadable) {
    ScratchDirectory scratch;
    ProgramRun run = RunProgram(Decode, {scratch.path()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "decode: " + scratch.path() +
                              ": cannot read: Access denied (a folder, or no permission)\n");
}

// The name is read from the raw command line by the encoder's tokenizer: a
// name with spaces arrives whole, and an empty argument is no argument.
TEST(Decode, ReadsItsArgumentAsTheEncoderDoes) {
    ScratchDirectory scratch;
    WriteWholeFile(scratch / "my file.txt", Good);
    ProgramRun spaced = RunProgram(Decode, {scratch / "my file.txt"});
    EXPECT_EQ(spaced.status, 0) << spaced.errors;
    EXPECT_EQ(spaced.output, "hi");

    ProgramRun empty = RunProgram(Decode, {""});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.errors, "decode: usage: decode FILE\n");
    ProgramRun emptyAround = RunProgram(Decode, {"", scratch / "my file.txt", ""});
    EXPECT_EQ(emptyAround.status, 0) << emptyAround.errors;
    EXPECT_EQ(emptyAround.output, "hi");
}

TEST(Decode, WantsExactlyOneFile) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"a", "b"}}) {
        ProgramRun run = RunProgram(Decode, arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, "decode: usage: decode FILE\n");
    }
}

// Windows starts no process with a command line over 32767 characters, and
// decode starts on the same layer as the encoder.
TEST(Decode, CommandLineLongerThanWindowsTakesIsRefused) {
    ProgramRun run = RunProgram(Decode, {Repeat("n", 40000)});
    EXPECT_EQ(run.status, 126);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_EQ(run.errors.rfind("decode: command line of ", 0), 0u)
        << "named as decode: " << run.errors;
}

TEST(Decode, FullOutputIsAFailure) {
    ScratchDirectory scratch;
    WriteWholeFile(scratch / "good", Good);
    ProgramOptions options;
    options.stdoutPath = "/dev/full";
    ProgramRun run = RunProgram(Decode, {scratch / "good"}, options);
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.errors, "decode: cannot write standard output: No space left on device\n");
}

// Standard output a pipe whose reading end was closed before decode started;
// standard error goes to errorsPath. Returns the exit status, or -1.
int DecodeIntoClosedPipe(const std::string& file, const std::string& errorsPath) {
    int ends[2];
    if (pipe(ends) != 0) {
        return -1;
    }
    close(ends[0]);
    pid_t child = fork();
    if (child == 0) {
        int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int input = open("/dev/null", O_RDONLY);
        if (errors < 0 || input < 0 || dup2(ends[1], 1) < 0 || dup2(errors, 2) < 0 ||
            dup2(input, 0) < 0) {
            _exit(126);
        }
        execl(Decode.c_str(), Decode.c_str(), file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

TEST(Decode, ClosedPipeIsABrokenPipe) {
    ScratchDirectory scratch;
    WriteWholeFile(scratch / "good", Good);
    EXPECT_EQ(DecodeIntoClosedPipe(scratch / "good", scratch / "errors"), 4);
    std::string errors;
    ASSERT_TRUE(ReadWholeFile(scratch / "errors", &errors));
    EXPECT_EQ(errors, "decode: cannot write standard output: Broken pipe\n");
}

TEST(Decode, MissingOutputIsAFailure) {
    ScratchDirectory scratch;
    WriteWholeFile(scratch / "good", Good);
    ProgramOptions options;
    options.closeStdout = true;
    ProgramRun run = RunProgram(Decode, {scratch / "good"}, options);
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.errors, "decode: cannot write standard output: No such handle\n");
}

// --help and --version, alone, print to standard output and succeed; a file
// of either name is read when named otherwise, as ./--help.
TEST(DecodeOptions, HelpAndVersionGoToStandardOutput) {
    ProgramRun help = RunProgram(Decode, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.errors, "");
    EXPECT_EQ(help.output.rfind("usage: decode FILE\n", 0), 0u) << help.output;
    EXPECT_NE(help.output.find("--version"), std::string::npos) << help.output;

    ProgramRun version = RunProgram(Decode, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.errors, "");
    EXPECT_EQ(version.output, "decode (" ENCODER_VERSION_TEXT ")\n");
}

TEST(DecodeOptions, AFileOfAnOptionsNameIsReachedThroughItsFolder) {
    ScratchDirectory scratch;
    for (const char* option : {"--help", "--version"}) {
        WriteWholeFile(scratch / option, Good);
        ProgramOptions inScratch;
        inScratch.directory = scratch.path();
        ProgramRun run = RunProgram(Decode, {std::string("./") + option}, inScratch);
        EXPECT_EQ(run.status, 0) << option << ": " << run.errors;
        EXPECT_EQ(run.output, "hi") << option;
    }
}

TEST(DecodeOptions, AnOptionBesideAFileIsTwoArguments) {
    ProgramRun run = RunProgram(Decode, {"--help", "x"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "decode: usage: decode FILE\n");
}

TEST(DecodeOptions, UnwritableOutputIsAFailure) {
    for (const char* option : {"--help", "--version"}) {
        ProgramOptions options;
        options.stdoutPath = "/dev/full";
        EXPECT_EQ(RunProgram(Decode, {option}, options).status, 4) << option;
    }
}

// Both programs carry the version as a string, where `strings` shows it.
TEST(Version, BothProgramsCarryItAsAString) {
    for (const std::string& program : {Encoder, Decode}) {
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(program, &bytes)) << program;
        EXPECT_NE(bytes.find(std::string(ENCODER_VERSION_TEXT) + '\0'), std::string::npos)
            << program;
    }
}

} // namespace
