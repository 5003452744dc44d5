#include "support/bytes.h"

// Works in 4-byte units with a byte tail, the units moved by the string
// instructions, which run at the memory's speed. When the destination lies
// above the source and the areas overlap, the copy runs from the end
// downward (direction flag set for the units, and cleared again: the
// calling convention has it clear everywhere else), so an overlap never
// reads a byte that was already overwritten. Separate areas are copied
// upward, the direction the processor moves fastest.
void CopyBytes(const void* source, void* destination, Int32 count) {
    if (count <= 0 || source == destination) {
        return;
    }
    const Byte* from = static_cast<const Byte*>(source);
    Byte* to = static_cast<Byte*>(destination);
    UInt32 words = static_cast<UInt32>(count) >> 2;
    UInt32 tail = static_cast<UInt32>(count) & 3;
    Address start = reinterpret_cast<Address>(from);
    Address target = reinterpret_cast<Address>(to);
    if (target < start || target - start >= static_cast<UInt32>(count)) {
        // The string instruction takes tens of cycles to start even for no
        // unit at all, and the shortest copies (a word of one letter) are
        // the most frequent.
        if (words != 0) {
            asm volatile("rep movsl" : "+S"(from), "+D"(to), "+c"(words) : : "memory");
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
    if (words != 0) {
        from -= 4;
        to -= 4;
        asm volatile("std\n\trep movsl\n\tcld" : "+S"(from), "+D"(to), "+c"(words) : : "memory");
    }
}
