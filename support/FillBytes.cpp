#include "support/bytes.h"

// Stores whole 4-byte units with the string instruction, then a byte tail.
void FillBytes(void* destination, Int32 count, Byte value) {
    if (count <= 0) {
        return;
    }
    Byte* to = static_cast<Byte*>(destination);
    UInt32 words = static_cast<UInt32>(count) >> 2;
    UInt32 tail = static_cast<UInt32>(count) & 3;
    UInt32 unit = value * 0x01010101u;
    asm volatile("rep stosl" : "+D"(to), "+c"(words) : "a"(unit) : "memory");
    for (; tail > 0; --tail) {
        *to++ = value;
    }
}
