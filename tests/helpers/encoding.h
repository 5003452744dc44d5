// The encoder's file format, computed independently of the program: the
// tests compare the program's files against it byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/generator.h"

// The two-line file for a joined text: "2", CR LF, the text with its first
// L mod 256 bytes XORed with 0x80 | (top seven bits of each generator step),
// CR LF.
inline std::string ExpectedFile(const std::string& text) {
    std::uint32_t state = static_cast<std::uint32_t>(text.size()) + SeedOffset;
    std::string line = text;
    for (std::size_t p = 0; p < text.size() % 256; ++p) {
        state = state * 134775813u + 1u;
        line[p] = static_cast<char>(line[p] ^ (0x80 | (state >> 25)));
    }
    return "2\r\n" + line + "\r\n";
}

// The words joined with single spaces, as the encoder joins them.
inline std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

// unit repeated, cut to exactly length bytes.
inline std::string Repeat(const std::string& unit, std::size_t length) {
    std::string text;
    while (text.size() < length) {
        text += unit;
    }
    return text.substr(0, length);
}
