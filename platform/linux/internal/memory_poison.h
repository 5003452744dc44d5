// In the sanitizer build, AddressSanitizer knows nothing of the layer's own
// mappings: LocalAlloc marks what lies past a block's bytes as not to be
// touched, and a mapping kept or handed back is cleared of any marks (the
// heap marks its regions itself), so a mapping reused at the same address
// starts clean. Elsewhere these do nothing. The layer is built with
// AddressSanitizer wherever the marks count, so the compiler itself says
// when; the block heap is built without it and is told by the build
// (ENCODER_HEAP_POISONING, heap/heap_poisoning.h), and the layer, below the
// runtime, cannot share the heap's header: so each has its own.
#pragma once

#include "platform/win32_types.h"

#if defined(__SANITIZE_ADDRESS__)
#define PLATFORM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLATFORM_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef PLATFORM_ADDRESS_SANITIZER
extern "C" void __asan_poison_memory_region(void const volatile* address, SIZE_T size);
extern "C" void __asan_unpoison_memory_region(void const volatile* address, SIZE_T size);

inline void MarkUnusable(const void* address, SIZE_T size) {
    __asan_poison_memory_region(address, size);
}
inline void MarkUsable(const void* address, SIZE_T size) {
    __asan_unpoison_memory_region(address, size);
}
#else
inline void MarkUnusable(const void*, SIZE_T) {}
inline void MarkUsable(const void*, SIZE_T) {}
#endif
