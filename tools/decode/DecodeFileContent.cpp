#include "core/file_format.h"
#include "tools/decode/decode.h"

namespace {

bool IsLineEnd(const char* at) {
    return at[0] == LineEndFirst && at[1] == LineEndSecond;
}

} // namespace

const char* DecodeFileContent(char* file, Int32 size) {
    if (size == 0) {
        return "empty file";
    }
    if (size > LargestFileSize) {
        return "larger than any file the encoder writes";
    }
    if (file[0] != FormatTag) {
        return "no format tag \"2\" at the start";
    }
    if (size < 1 + LineEndLength || !IsLineEnd(file + 1)) {
        return "no CR LF after the format tag";
    }
    if (size < FormatOverhead || !IsLineEnd(file + size - LineEndLength)) {
        return "short file: no CR LF after the text line";
    }
    char* text = file + 1 + LineEndLength;
    Int32 length = size - FormatOverhead;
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
    ScrambleText(text, length);
    // The text came from a command line, which ends at its first 0 byte.
    for (Int32 p = 0; p < length; ++p) {
        if (text[p] == 0) {
            return "the decoded text holds a 0 byte, which no command line carries";
        }
    }
    return nullptr;
}
