#include "core/arguments.h"
#include "core/tokenizer.h"
#include "strings/counted_string.h"

// One scan collects the token into the scratch area and measures it. A token
// longer than the scratch area is read whole all the same: the string is
// made at its full length and the token collected again into it.
const char* NextArgument(const char* cursor, CountedString* out) {
    char scratch[TokenScratchSize];
    const char* start = SkipToToken(cursor);
    Int32 length;
    const char* end = ScanToken(start, scratch, TokenScratchSize, &length);
    if (length <= TokenScratchSize) {
        StrFromChars(out, scratch, length);
    } else {
        StrFromChars(out, nullptr, length);
        ScanToken(start, *out, length, &length);
    }
    return end;
}
