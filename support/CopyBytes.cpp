#include "support/bytes.h"

// Works in 4-byte units with a byte tail. When the destination lies above the
// source the copy runs from the end downward, so an overlap never reads a
// byte that was already overwritten.
void CopyBytes(const void* source, void* destination, Int32 count) {
    if (count <= 0 || source == destination) {
        return;
    }
    const Byte* from = static_cast<const Byte*>(source);
    Byte* to = static_cast<Byte*>(destination);
    Int32 words = count >> 2;
    Int32 tail = count & 3;
    if (reinterpret_cast<Address>(to) < reinterpret_cast<Address>(from)) {
        for (; words > 0; --words, from += 4, to += 4) {
            UInt32 word;
            __builtin_memcpy(&word, from, 4);
            __builtin_memcpy(to, &word, 4);
        }
        for (; tail > 0; --tail) {
            *to++ = *from++;
        }
        return;
    }
    from += count;
    to += count;
    for (; tail > 0; --tail) {
        *--to = *--from;
    }
    for (; words > 0; --words) {
        from -= 4;
        to -= 4;
        UInt32 word;
        __builtin_memcpy(&word, from, 4);
        __builtin_memcpy(to, &word, 4);
    }
}
