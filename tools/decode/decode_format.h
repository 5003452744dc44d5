// Reading the encoder's two-line files back: the tag line "2", the scrambled
// text line, each ended by CR LF. The scramble is undone with the encoder's
// own generator and seed offset (core/generator.h).
#pragma once

#include <string>
#include <string_view>

// Exit statuses of the decode program.
enum DecodeStatus {
    DecodeOk = 0,
    DecodeUsage = 1,       // not exactly one argument
    DecodeUnreadable = 2,  // the file could not be opened or read
    DecodeNotInFormat = 3, // the file is not one the encoder writes
    DecodeOutputFailed = 4 // standard output could not be written
};

struct DecodedFile {
    bool valid = false;
    std::string text;    // the original text, when valid
    std::string problem; // what is wrong with the file, when not
};

// Checks the layout of a whole file and, when it is the encoder's, undoes
// the scramble. A file that is not in the format gives no text at all.
DecodedFile DecodeFileContent(std::string_view file);
