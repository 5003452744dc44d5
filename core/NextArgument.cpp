#include "core/arguments.h"
#include "core/tokenizer.h"
#include "strings/counted_string.h"

// Below this length a token's bytes are moved one by one, which costs less
// than the call of a block move.
static constexpr Int32 ShortToken = 8;

// One scan collects the token into the scratch area and measures it. A token
// longer than the scratch area is read whole all the same: the string is
// made at its full length and the token collected again into it.
const char* NextArgument(const char* cursor, CountedString* out) {
    char scratch[TokenScratchSize];
    const char* start = SkipToToken(cursor);
    Int32 length;
    const char* end = ScanToken(start, scratch, TokenScratchSize, &length);
    if (length > TokenScratchSize) {
        StrFromChars(out, nullptr, length);
        ScanToken(start, *out, length, &length);
    } else if (length >= ShortToken) {
        StrFromChars(out, scratch, length);
    } else {
        StrFromChars(out, nullptr, length);
        for (Int32 i = 0; i < length; ++i) {
            (*out)[i] = scratch[i];
        }
    }
    return end;
}
