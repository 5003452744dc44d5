// Fuzz target: any bytes as a raw command line, read with NextArgument until
// a token comes back empty. Each token must be what the tokenizing rules
// make of the span it consumed, and the heap must get every block back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/arguments.h"
#include "core/program_state.h"
#include "platform/testing/failure_switch.h"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "tokenizer invariant broken: %s\n", what);
        std::abort();
    }
}

bool Separator(char c) {
    return c != 0 && static_cast<unsigned char>(c) <= 32;
}

// What the rules make of one consumed span: separators and empty quote pairs
// in front are dropped; then every quote is dropped, and a byte of 1 to 32
// may stand only between an opening quote and its closing one.
void CheckToken(const char* from, const char* to, const char* token, std::size_t length) {
    const char* p = from;
    for (;;) {
        while (Separator(*p)) {
            ++p;
        }
        if (p + 1 < to && p[0] == '"' && p[1] == '"') {
            p += 2;
            continue;
        }
        break;
    }
    std::string expected;
    bool quoted = false;
    for (; p < to; ++p) {
        if (*p == '"') {
            quoted = !quoted;
            continue;
        }
        Check(quoted || !Separator(*p), "an unquoted separator inside a token");
        expected += *p;
    }
    // The empty string is null.
    Check(expected == std::string(token != nullptr ? token : "", length),
          "token differs from its span without the quotes");
    // The token ends at the end of the line or at a separator outside quotes.
    Check(*to == 0 || (!quoted && Separator(*to)), "token stops early");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RuntimeStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The command line ends at its first 0 byte, as the system hands it over.
    std::string line(reinterpret_cast<const char*>(data), size);
    line.resize(std::strlen(line.c_str()));
    const char* start = line.c_str();
    const char* end = start + line.size();
    long blocksBefore = LocalBlocksHeld();

    CountedString token = nullptr;
    const char* cursor = start;
    std::size_t tokens = 0, tokenBytes = 0;
    for (;;) {
        const char* next = NextArgument(cursor, &token);
        std::size_t length = static_cast<std::size_t>(StrLength(token));
        Check(next >= cursor && next <= end, "cursor outside the line");
        CheckToken(cursor, next, token, length);
        tokenBytes += length;
        Check(tokenBytes <= line.size(), "more token bytes than the line holds");
        if (length == 0) {
            // Only the end of the line gives an empty token.
            Check(next == end, "empty token before the end of the line");
            break;
        }
        Check(next > cursor, "a non-empty token consumed nothing");
        Check(++tokens <= line.size(), "more tokens than bytes");
        cursor = next;
    }
    StrRelease(&token);
    Check(LocalBlocksHeld() == blocksBefore, "regions not given back after the last token");
    return 0;
}
