#include "strings/counted_string.h"
#include "strings/reference.h"
#include "support/bytes.h"

void StrFromChars(CountedString* place, const char* chars, Int32 n) {
    CountedString fresh = StrAllocate(n);
    if (chars != nullptr) {
        CopyBytes(chars, fresh, n);
    }
    // The copy is done before the old value goes, so chars may point into it.
    StrRelease(place);
    *place = fresh;
}
