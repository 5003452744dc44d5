#include "core/tokenizer.h"

const char* SkipToToken(const char* cursor) {
    for (;;) {
        while (*cursor != 0 && static_cast<UInt8>(*cursor) <= 32) {
            ++cursor;
        }
        // An empty quoted pair in front of a token is dropped.
        if (cursor[0] == '"' && cursor[1] == '"') {
            cursor += 2;
            continue;
        }
        return cursor;
    }
}
