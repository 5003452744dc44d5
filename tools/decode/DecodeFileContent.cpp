#include "core/generator.h"
#include "tools/decode/decode.h"

namespace {

bool IsLineEnd(const char* at) {
    return at[0] == '\r' && at[1] == '\n';
}

} // namespace

const char* DecodeFileContent(char* file, Int32 size) {
    if (size == 0) {
        return "empty file";
    }
    if (file[0] != '2') {
        return "no format tag \"2\" at the start";
    }
    if (size < 3 || !IsLineEnd(file + 1)) {
        return "no CR LF after the format tag";
    }
    if (size < 5 || !IsLineEnd(file + size - 2)) {
        return "short file: no CR LF after the text line";
    }
    char* text = file + 3;
    Int32 length = size - 5;
    if (length == 0) {
        return "empty text line";
    }
    // The file has exactly two lines; a CR LF inside the text line means
    // more. Such a line cannot be told apart from a damaged file, so it is
    // refused rather than decoded into a guess.
    for (Int32 p = 0; p + 1 < length; ++p) {
        if (IsLineEnd(text + p)) {
            return "extra line end inside the text line";
        }
    }

    // The length alone seeds the generator, and only the first L mod 256
    // bytes were scrambled, so this undoes the encoder exactly.
    GeneratorState = static_cast<UInt32>(length) + SeedOffset;
    for (Int32 p = 0; p < length % 256; ++p) {
        UInt32 key = DrawBelow(128) | 0x80;
        text[p] = static_cast<char>(static_cast<UInt8>(text[p]) ^ key);
    }
    // The text came from a command line, which ends at its first 0 byte.
    for (Int32 p = 0; p < length; ++p) {
        if (text[p] == 0) {
            return "the decoded text holds a 0 byte, which no command line carries";
        }
    }
    return nullptr;
}
