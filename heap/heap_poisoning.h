// What the block heap tells AddressSanitizer about its memory, in the
// sanitizer build only (ENCODER_HEAP_POISONING): every byte of its regions
// that is no caller's is poisoned (heap/DESIGN.md, "AddressSanitizer
// marks"). In the product these are empty.
#pragma once

#include "heap/heap_state.h"
#include "support/types.h"

#if ENCODER_HEAP_POISONING

// The sanitizer's public manual-poisoning interface.
extern "C" void __asan_poison_memory_region(const volatile void* at, Size bytes);
extern "C" void __asan_unpoison_memory_region(const volatile void* at, Size bytes);

inline void PoisonBytes(Address at, UInt32 bytes) {
    __asan_poison_memory_region(reinterpret_cast<const volatile void*>(at), bytes);
}
inline void UnpoisonBytes(Address at, UInt32 bytes) {
    __asan_unpoison_memory_region(reinterpret_cast<const volatile void*>(at), bytes);
}

#else

inline void PoisonBytes(Address, UInt32) {}
inline void UnpoisonBytes(Address, UInt32) {}

#endif

// A block of size bytes that now holds bytes of a caller's: those are
// theirs, the rest of it (header and slack) is not.
inline void MarkBlockInUse(Address block, UInt32 size, UInt32 bytes) {
    PoisonBytes(block, size);
    UnpoisonBytes(block + HeaderSize, bytes);
}
