#include "core/arguments.h"
#include "core/tokenizer.h"
#include "strings/counted_string.h"

// The token is measured first and then copied into a string of exactly its
// length, so a token of any length is read whole.
const char* NextArgument(const char* cursor, CountedString* out) {
    const char* start = SkipToToken(cursor);
    Int32 length;
    ScanToken(start, nullptr, &length);
    StrFromChars(out, nullptr, length);
    return ScanToken(start, *out, &length);
}
