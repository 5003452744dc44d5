/*
 * Turns counted text into a length byte followed by its characters, cutting whatever exceeds the
 * maximum.
 */
#include "strings/short_text.h"
#include "support/bytes.h"

void StrToShort(UInt8* dest, CountedString value, Int32 maximum) {
    Int32 length = StrLength(value);
    if (length <= 0) {
        dest[0] = 0;
        return;
    }
    Int32 n = length < maximum ? length : maximum;
    // A negative maximum would otherwise wrap in the length byte.
    if (n < 0) {
        n = 0;
    }
    dest[0] = static_cast<UInt8>(n);
    CopyBytes(value, dest + 1, n);
}
