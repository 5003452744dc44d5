// Undefined behaviour planted in code built the way the runtime is built, one
// function per check the sanitizer build keeps. The operands come from the
// caller at run time, so the compiler cannot see the fault coming.
#include "support/types.h"

extern "C" {

Int32 PlantedShift(Int32 value, Int32 amount) {
    return value << amount;
}

Int32 PlantedOverflow(Int32 value) {
    return value + 1;
}

Int32 PlantedBounds(Int32 index) {
    static Int32 table[4] = {1, 2, 3, 4};
    return table[index];
}

UInt32 PlantedMisaligned(Address at) {
    return *reinterpret_cast<const UInt32*>(at);
}

Address PlantedPointerWrap(const Byte* base, UInt32 offset) {
    return reinterpret_cast<Address>(base + offset);
}
}
