#include "core/tokenizer.h"

const char* ScanToken(const char* cursor, char* dest, Int32* count) {
    Int32 n = 0;
    while (static_cast<UInt8>(*cursor) > 32) {
        if (*cursor != '"') {
            if (dest != nullptr) {
                dest[n] = *cursor;
            }
            ++n;
            ++cursor;
            continue;
        }
        // A quoted run keeps spaces and control characters; its quotes go.
        ++cursor;
        while (*cursor != 0 && *cursor != '"') {
            if (dest != nullptr) {
                dest[n] = *cursor;
            }
            ++n;
            ++cursor;
        }
        if (*cursor == '"') {
            ++cursor;
        }
    }
    *count = n;
    return cursor;
}
