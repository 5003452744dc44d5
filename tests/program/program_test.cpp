// The real program in a real process: its files, statuses and silence.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/helpers/encoder_run.h"
#include "tests/helpers/encoding.h"
#include "tests/helpers/files.h"
#include "tests/helpers/run_program.h"

namespace {

// Runs the built encoder as a child process and checks what shows from outside: its status, its
// silence and the bytes of its file. The tests start it in a scratch directory, so relative output
// names land there, and compare the file with what ExpectedFile computes from the joined words.
// Status 0 means the file was written, 1 too few arguments, 2 an output that could not be written,
// and 126 a command line that is too long.
ProgramOptions InDirectory(const ScratchDirectory& dir) {
    ProgramOptions options;
    options.directory = dir.path();
    return options;
}

// Works in a directory the caller keeps, so a test can prepare files in it, run the encoder twice
// over the same name, or look at what is left.
EncoderRun Encode(const ScratchDirectory& dir, const std::string& output,
                  const std::vector<std::string>& words) {
    return RunEncoderIn(dir, ENCODER_PROGRAM, output, words);
}

void ExpectSilentExit(const ProgramRun& run, int status) {
    // Checked apart from the status, so that a process ended by a signal is reported as such.
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, status);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "");
}

TEST(Program, WritesTheTwoLineFileOfTheOneRunExample) {
    ScratchDirectory dir;
    EncoderRun outcome = Encode(dir, "out.txt", {"hello", "world"});
    ExpectSilentExit(outcome.run, 0);
    ASSERT_TRUE(outcome.written);
    // Pinned bytes: every reader of these files relies on them.
    const unsigned char pinned[] = {0x32, 0x0d, 0x0a, 0xa0, 0x9e, 0xed, 0xd7, 0xd6,
                                    0x88, 0xc8, 0x96, 0xd8, 0xf2, 0xf7, 0x0d, 0x0a};
    EXPECT_EQ(outcome.file, std::string(reinterpret_cast<const char*>(pinned), sizeof pinned));
    // ExpectedFile computes the format in test code, and the pinned bytes above keep it honest: a
    // mistake shared by helper and program would pass this line alone. The size is 3 bytes of tag
    // line, 11 of text and 2 of line end, 16 in all.
    EXPECT_EQ(outcome.file, ExpectedFile("hello world"));
}

// The file's 16 bytes wait in the record's buffer and go out in one write:
// a reader never sees the tag line alone.
TEST(Program, WritesTheOneRunExampleWithOneWrite) {
    ProgramOptions options;
    options.environment = {"ENCODER_PROBE=1"};
    // Uses the testing build because the product prints no call counts. That report goes to
    // standard error, so ExpectSilentExit does not fit here.
    EncoderRun outcome =
        RunEncoder(ENCODER_TESTING_PROGRAM, "out.txt", {"hello", "world"}, options);
    EXPECT_EQ(outcome.run.status, 0);
    EXPECT_EQ(outcome.run.output, "");
    // The newlines at both ends make this match a whole line, so a count such as 10 does not pass
    // for 1.
    EXPECT_NE(outcome.run.errors.find("\ncalls WriteFile 1\n"), std::string::npos)
        << outcome.run.errors;
    ASSERT_TRUE(outcome.written);
    EXPECT_EQ(outcome.file, ExpectedFile("hello world"));
}

TEST(Program, OneLetterTextGivesSixBytesWithAHighByte) {
    ScratchDirectory dir;
    EncoderRun outcome = Encode(dir, "out.txt", {"a"});
    ExpectSilentExit(outcome.run, 0);
    ASSERT_EQ(outcome.file.size(), 6u);
    EXPECT_EQ(outcome.file.substr(0, 3), "2\r\n");
    // The cast matters where char is signed: there a byte of 0x80 or more would compare as
    // negative.
    EXPECT_GE(static_cast<unsigned char>(outcome.file[3]), 0x80);
    EXPECT_EQ(outcome.file.substr(4), "\r\n");
}

TEST(Program, TooFewArgumentsEndWithStatusOneAndNoFile) {
    ScratchDirectory dir;
    ProgramRun none = RunProgram(ENCODER_PROGRAM, {}, InDirectory(dir));
    ExpectSilentExit(none, 1);
    // An output name without a word after it is still too few arguments, and the file must not
    // even be created.
    ProgramRun one = RunProgram(ENCODER_PROGRAM, {"out.txt"}, InDirectory(dir));
    ExpectSilentExit(one, 1);
    EXPECT_FALSE(FileExists(dir / "out.txt"));
}

// Arguments as the shell hands them; the platform quotes those holding
// spaces, and passes raw fragments such as '""x' unchanged.
TEST(Program, TokenizesQuotedNamesWordsAndEmptyPairs) {
    struct Case {
        std::string name; // the first argument
        std::vector<std::string> words;
        std::string text;
    };
    // An empty word adds neither text nor a separating space, whether it comes first or last.
    // Quotes drop out and join what they touch, so "a"b gives ab. A tab or a backslash inside a
    // word stays as it is.
    const Case cases[] = {
        {"my file.txt", {"a b", "c"}, "a b c"},
        {"out.txt", {"", "x"}, "x"},
        {"out.txt", {"\"\"x"}, "x"},
        {"out.txt", {"\"a\"b"}, "ab"},
        // Holding a space, the argument is quoted whole: ""a b"c" reads as
        // the tokens a and bc.
        {"out.txt", {"\"a b\"c", "d"}, "a bc d"},
        {"out.txt", {"tab\there", "back\\slash"}, "tab\there back\\slash"},
        {"out.txt", {"x", ""}, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EncoderRun outcome = RunEncoder(ENCODER_PROGRAM, c.name, c.words);
        ExpectSilentExit(outcome.run, 0);
        ASSERT_TRUE(outcome.written);
        EXPECT_EQ(outcome.file, ExpectedFile(c.text));
    }
}

TEST(Program, ScramblesOnlyTheFirstLengthMod256Characters) {
    for (std::size_t length : {255u, 256u, 300u}) {
        SCOPED_TRACE(length);
        std::string text(length, 'q');
        EncoderRun outcome = RunEncoder(ENCODER_PROGRAM, "out.txt", {text});
        ExpectSilentExit(outcome.run, 0);
        // Three bytes of tag line before the text and two of line end after it.
        ASSERT_EQ(outcome.file.size(), length + 5);
        EXPECT_EQ(outcome.file, ExpectedFile(text));
        // 255 gives 255, so the whole text is scrambled; 256 gives 0, so none of it is; 300 gives
        // 44, so positions 0 to 43 are.
        std::size_t scrambled = length % 256;
        for (std::size_t p = 0; p < length; ++p) {
            unsigned char c = static_cast<unsigned char>(outcome.file[3 + p]);
            // 'q' is 0x71, so a byte of 0x80 or more shows that its position was scrambled.
            ASSERT_EQ(c >= 0x80, p < scrambled) << "position " << p;
        }
    }
}

// 299 words after the output name: past the 256 that an 8-bit word counter
// would reach.
TEST(Program, JoinsEveryOneOf299Words) {
    ScratchDirectory dir;
    std::vector<std::string> words;
    std::string joined;
    for (int i = 0; i < 299; ++i) {
        words.push_back("w" + std::to_string(i));
        // The space goes before each word but the first, so the text neither starts nor ends with
        // one.
        joined += (i ? " " : "") + words.back();
    }
    EncoderRun outcome = Encode(dir, "out.txt", words);
    ExpectSilentExit(outcome.run, 0);
    EXPECT_EQ(outcome.file, ExpectedFile(joined));
}

TEST(Program, PassesBytesFrom0x80Upwards) {
    ScratchDirectory dir;
    std::string word;
    // The counter is an int because an unsigned char would wrap from 0xFF to 0 and the loop would
    // not end.
    for (int b = 0x80; b <= 0xFF; ++b) {
        word += static_cast<char>(b);
    }
    EncoderRun outcome = Encode(dir, "out.txt", {word, "\xC3\xA9t\xC3\xA9"});
    ExpectSilentExit(outcome.run, 0);
    EXPECT_EQ(outcome.file, ExpectedFile(word + " \xC3\xA9t\xC3\xA9"));
}

TEST(Program, ReplacesAnExistingFileAndRepeatsItsBytes) {
    ScratchDirectory dir;
    // Much longer than the new content, so a file that was overwritten but not cut short would
    // still show some z.
    WriteWholeFile(dir / "out.txt", std::string(1000, 'z'));
    EncoderRun first = Encode(dir, "out.txt", {"same", "words"});
    ExpectSilentExit(first.run, 0);
    EXPECT_EQ(first.file, ExpectedFile("same words"));
    EncoderRun second = Encode(dir, "out.txt", {"same", "words"});
    // The same words must give the same bytes, so nothing in the file may depend on the time or on
    // chance.
    EXPECT_EQ(second.file, first.file);
}

TEST(Program, AnOutputThatCannotBeWrittenEndsWithStatusTwo) {
    ScratchDirectory dir;
    mkdir((dir / "folder").c_str(), 0755);
    WriteWholeFile(dir / "readonly.txt", "keep");
    chmod((dir / "readonly.txt").c_str(), 0444);
    // The outputs are a path in a directory that does not exist, a directory, a file without write
    // permission, and a device that can be opened but fails each write for lack of space.
    for (const std::string& output : {dir / "missing/out.txt", dir / "folder", dir / "readonly.txt",
                                      std::string("/dev/full")}) {
        SCOPED_TRACE(output);
        ProgramRun run = RunProgram(ENCODER_PROGRAM, {output, "hello"}, InDirectory(dir));
        ExpectSilentExit(run, 2);
    }
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(dir / "readonly.txt", &kept));
    // A refused output must leave the old content alone, and the missing directory must not be
    // created on the way.
    EXPECT_EQ(kept, "keep");
    EXPECT_FALSE(FileExists(dir / "missing"));
}

TEST(Program, ANameLongerThan255CharactersCreatesNoFile) {
    ScratchDirectory dir;
    // 255 is also the longest single name that common Linux file systems take, so this is the
    // limit from inside.
    EncoderRun fits = Encode(dir, std::string(255, 'n'), {"hello"});
    ExpectSilentExit(fits.run, 0);
    EXPECT_EQ(fits.file, ExpectedFile("hello"));

    ScratchDirectory other;
    ProgramRun run =
        RunProgram(ENCODER_PROGRAM, {std::string(256, 'n'), "hello"}, InDirectory(other));
    ExpectSilentExit(run, 2);
    // -A lists hidden names too, so empty output means that no file was made, not even under a
    // shortened name.
    ProgramRun listing = RunProgram("/bin/ls", {"-A", other.path()});
    EXPECT_EQ(listing.output, "");
}

TEST(Program, NeedsNoStandardHandles) {
    ProgramOptions options;
    // With descriptors 0 and 1 closed, the next file opened may be given one of those numbers. The
    // output must still get its bytes and the run must still succeed.
    options.closeStdout = true;
    options.closeStdin = true;
    EncoderRun outcome = RunEncoder(ENCODER_PROGRAM, "out.txt", {"quiet"}, options);
    ExpectSilentExit(outcome.run, 0);
    ASSERT_TRUE(outcome.written);
    EXPECT_EQ(outcome.file, ExpectedFile("quiet"));
}

TEST(Program, ALongTokenIsReadWhole) {
    ScratchDirectory dir;
    std::string word(5000, 'k');
    EncoderRun outcome = Encode(dir, "out.txt", {word, "end"});
    ExpectSilentExit(outcome.run, 0);
    // The text has 5004 characters, and 5004 mod 256 = 140 of them are scrambled.
    EXPECT_EQ(outcome.file, ExpectedFile(word + " end"));
}

// Windows takes at most 32767 characters with the terminating NUL: a line
// of 32767 characters is refused.
TEST(Program, ACommandLineOf32767CharactersIsRefused) {
    ScratchDirectory dir;
    std::string program = ENCODER_PROGRAM;
    // The line is the program's path (in quotes when it holds a space), a
    // space, a name of 7 characters, a space and the word.
    if (program.find(' ') != std::string::npos) {
        program = "\"" + program + "\"";
    }
    // " out.txt " takes 9 characters. With a program path of 50, the word gets 32766 - 50 - 9 =
    // 32707, which makes the line exactly 32766 long.
    std::size_t room = 32766 - program.size() - std::string(" out.txt ").size();
    EncoderRun longest = Encode(dir, "out.txt", {std::string(room, 'w')});
    ExpectSilentExit(longest.run, 0);

    // "ref.txt" is as long as "out.txt", so one more letter in the word brings the line to exactly
    // 32767. The separate name shows that the refused run made no file.
    ProgramRun refused =
        RunProgram(ENCODER_PROGRAM, {"ref.txt", std::string(room + 1, 'w')}, InDirectory(dir));
    EXPECT_EQ(refused.status, 126);
    EXPECT_EQ(refused.output, "");
    // Unlike the other failures here, this one is explained on standard error.
    EXPECT_EQ(refused.errors, "encoder: command line of 32767 characters is longer than 32766\n");
    EXPECT_FALSE(FileExists(dir / "ref.txt"));
}

} // namespace
