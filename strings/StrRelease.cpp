#include "strings/counted_string.h"
#include "strings/reference.h"

void StrRelease(CountedString* place) {
    CountedString old = *place;
    if (old == nullptr) {
        return;
    }
    // The place is cleared before the block can go back to the heap.
    *place = nullptr;
    StrDropReference(old);
}
