#include "tools/decode/decode_format.h"

#include "core/generator.h"

namespace {

DecodedFile Refuse(std::string problem) {
    DecodedFile result;
    result.problem = std::move(problem);
    return result;
}

bool EndsWithLineEnd(std::string_view bytes) {
    return bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n";
}

} // namespace

DecodedFile DecodeFileContent(std::string_view file) {
    if (file.empty()) {
        return Refuse("empty file");
    }
    if (file[0] != '2') {
        return Refuse("no format tag \"2\" at the start");
    }
    if (file.substr(1, 2) != "\r\n") {
        return Refuse("no CR LF after the format tag");
    }
    std::string_view rest = file.substr(3);
    if (!EndsWithLineEnd(rest)) {
        return Refuse("short file: no CR LF after the text line");
    }
    std::string_view line = rest.substr(0, rest.size() - 2);
    if (line.empty()) {
        return Refuse("empty text line");
    }
    // The file has exactly two lines; a CR LF inside the text line means
    // more. Such a line cannot be told apart from a damaged file, so it is
    // refused rather than decoded into a guess.
    if (line.find("\r\n") != std::string_view::npos) {
        return Refuse("extra line end inside the text line");
    }

    // The length alone seeds the generator, and only the first L mod 256
    // bytes were scrambled, so this undoes the encoder exactly.
    std::string text(line);
    GeneratorState = static_cast<UInt32>(text.size()) + SeedOffset;
    for (std::size_t p = 0; p < text.size() % 256; ++p) {
        UInt32 k = DrawBelow(128) | 0x80;
        text[p] = static_cast<char>(static_cast<unsigned char>(text[p]) ^ k);
    }
    // The text came from a command line, which ends at its first 0 byte.
    if (text.find('\0') != std::string::npos) {
        return Refuse("the decoded text holds a 0 byte, which no command line carries");
    }
    DecodedFile result;
    result.valid = true;
    result.text = std::move(text);
    return result;
}
