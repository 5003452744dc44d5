/*
 * Gathers one token, joining quoted and plain runs: a"b c"d yields the five bytes ab cd.
 */
#include "core/tokenizer.h"

const char* ScanToken(const char* cursor, char* dest, Int32 capacity, Int32* count) {
    Int32 n = 0;
    for (;;) {
        UInt8 c = static_cast<UInt8>(*cursor);
        // The terminating 0 also stops here, before the cursor can move past it.
        if (c <= 32) {
            break;
        }
        ++cursor;
        if (c == '"') {
            // A quoted run keeps spaces and control characters; its quotes go.
            while ((c = static_cast<UInt8>(*cursor)) != 0 && c != '"') {
                if (n < capacity) {
                    dest[n] = static_cast<char>(c);
                }
                ++n;
                ++cursor;
            }
            // An unclosed quote ends at the 0, left unconsumed so the outer loop stops.
            if (c == '"') {
                ++cursor;
            }
            continue;
        }
        if (n < capacity) {
            dest[n] = static_cast<char>(c);
        }
        ++n;
    }
    *count = n;
    return cursor;
}
