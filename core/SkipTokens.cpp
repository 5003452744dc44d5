#include "core/tokenizer.h"

const char* SkipTokens(const char* cursor, Int32 count) {
    Int32 length = 0;
    for (Int32 i = 0; i < count; ++i) {
        cursor = ScanToken(SkipToToken(cursor), nullptr, 0, &length);
        if (length == 0) {
            break; // the end of the line: only an empty token is left
        }
    }
    return cursor;
}
