#include "support/bytes.h"

static inline UInt32 LoadWord(const Byte* at) {
    UInt32 word;
    __builtin_memcpy(&word, at, 4);
    return word;
}

static inline void StoreWord(Byte* at, UInt32 word) {
    __builtin_memcpy(at, &word, 4);
}

// Moves a run of 16 bytes as four words, all read before any is written.
static inline void MoveSixteen(const Byte* from, Byte* to) {
    UInt32 a = LoadWord(from), b = LoadWord(from + 4);
    UInt32 c = LoadWord(from + 8), d = LoadWord(from + 12);
    StoreWord(to, a);
    StoreWord(to + 4, b);
    StoreWord(to + 8, c);
    StoreWord(to + 12, d);
}

// Works in 4-byte units (four at a time while it can) with a byte tail. When
// the destination lies above the source the copy runs from the end
// downward, so an overlap never reads a byte that was already overwritten.
void CopyBytes(const void* source, void* destination, Int32 count) {
    if (count <= 0 || source == destination) {
        return;
    }
    const Byte* from = static_cast<const Byte*>(source);
    Byte* to = static_cast<Byte*>(destination);
    if (reinterpret_cast<Address>(to) < reinterpret_cast<Address>(from)) {
        for (; count >= 16; count -= 16, from += 16, to += 16) {
            MoveSixteen(from, to);
        }
        for (; count >= 4; count -= 4, from += 4, to += 4) {
            StoreWord(to, LoadWord(from));
        }
        for (; count > 0; --count) {
            *to++ = *from++;
        }
        return;
    }
    from += count;
    to += count;
    for (; count >= 16; count -= 16) {
        from -= 16;
        to -= 16;
        MoveSixteen(from, to);
    }
    for (; count >= 4; count -= 4) {
        from -= 4;
        to -= 4;
        StoreWord(to, LoadWord(from));
    }
    for (; count > 0; --count) {
        *--to = *--from;
    }
}
