#include "strings/counted_string.h"
#include "strings/reference.h"
#include "support/bytes.h"

char* StrMakeUnique(CountedString* place) {
    CountedString old = *place;
    if (old == nullptr || StrHeaderOf(old)->refCount == 1) {
        return old;
    }
    Int32 length = StrHeaderOf(old)->length;
    CountedString fresh = StrAllocate(length);
    *place = fresh;
    // The old count was at least 2, so the old block stays; a literal's
    // count is never touched.
    if (StrHeaderOf(old)->refCount >= 1) {
        StrHeaderOf(old)->refCount -= 1;
    }
    CopyBytes(old, fresh, length);
    return fresh;
}
