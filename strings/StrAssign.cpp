#include "strings/counted_string.h"
#include "strings/reference.h"

void StrAssign(CountedString* place, CountedString value) {
    if (value != nullptr && StrHeaderOf(value)->refCount >= 0) {
        StrHeaderOf(value)->refCount += 1;
    }
    // One exchange: the place never holds a value whose reference is gone.
    CountedString old = __atomic_exchange_n(place, value, __ATOMIC_RELAXED);
    StrDropReference(old);
}
