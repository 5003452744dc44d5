#include "strings/counted_string.h"
#include "strings/reference.h"
#include "support/bytes.h"

void StrConcat(CountedString* place, Int32 count, const CountedString* parts) {
    Int32 total = 0;
    for (Int32 i = 0; i < count; ++i) {
        total += StrLength(parts[i]);
    }
    CountedString fresh = StrAllocate(total);
    Int32 at = 0;
    for (Int32 i = 0; i < count; ++i) {
        Int32 length = StrLength(parts[i]);
        CopyBytes(parts[i], fresh + at, length);
        at += length;
    }
    // A part may be the place's own value: it is dropped only now.
    CountedString old = *place;
    *place = fresh;
    StrDropReference(old);
}
