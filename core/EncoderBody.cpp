#include "core/arguments.h"
#include "core/encoder.h"
#include "core/file_format.h"
#include "core/program_state.h"
#include "core/protected_string.h"
#include "core/termination.h"
#include "core/tokenizer.h"
#include "platform/errors.h"
#include "platform/process.h"
#include "textfile/text_file.h"

static constexpr StringLiteral<1> WordSeparator = MakeLiteral(" ");

static constexpr Int32 NameCapacity = TextNameCapacity;

// Joins every word after the output name, however many there are: the count
// is a full Int32, so words from the 256th on are joined too. The words are
// read in one walk over the line, from argument 2 on: asking for each by its
// index would read the line from its start once per word.
static void JoinWords(ProtectedString* argument) {
    const char* cursor = NextArgument(SkipTokens(GetCommandLineA(), 2), &argument->value);
    StrAssign(&EncoderText, argument->value);
    if (ArgumentCount() > 2) {
        Int32 last = ArgumentCount();
        for (Int32 index = 3; index <= last; ++index) {
            cursor = NextArgument(cursor, &argument->value);
            const CountedString parts[3] = {EncoderText, WordSeparator.Value(), argument->value};
            StrConcat(&EncoderText, 3, parts);
        }
    }
}

// A name that does not fit is never shortened into another file's name: the
// record stays unbound, so every output step fails and nothing is created.
static void BindOutput(CountedString name) {
    if (StrLength(name) > NameCapacity) {
        PendingIoError = ERROR_FILENAME_EXCED_RANGE;
        return;
    }
    ShortText shortName;
    StrToShort(shortName, name, NameCapacity);
    TextAssign(&EncoderOutput, shortName);
}

// Only the first L mod 256 characters change: an empty or 256-character
// text is written as it stands, and is not made unique.
static void Scramble() {
    Int32 length = StrLength(EncoderText);
    if (static_cast<UInt8>(length) != 0) {
        ScrambleText(StrMakeUnique(&EncoderText), length);
    }
}

Int32 EncoderBody() {
    ProtectedString argument;
    EnterProtectedString(&argument);
    if (ArgumentCount() < 2) {
        Terminate(StatusUsage);
    }
    JoinWords(&argument);
    ArgumentAt(1, &argument.value);
    BindOutput(argument.value);
    TextRewrite(&EncoderOutput);
    TextFlush(&EncoderOutput);
    TextWriteChar(&EncoderOutput, FormatTag);
    TextWriteLineEnd(&EncoderOutput);
    Scramble();
    TextWriteString(&EncoderOutput, EncoderText, 0);
    TextWriteLineEnd(&EncoderOutput);
    TextFlush(&EncoderOutput);
    TextClose(&EncoderOutput);
    LeaveProtectedString(&argument);
    // Only the output steps above do any I/O, and nothing clears the code: a
    // code here means the file could not be created or written whole.
    return PendingIoError == 0 ? 0 : StatusOutputFailed;
}
