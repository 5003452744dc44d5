// Anonymous memory mappings.
#pragma once

#include "platform/linux/kernel/arch_i386.h"

namespace kernel {

enum Protection : long { ProtectNone = 0, ProtectRead = 1, ProtectWrite = 2 };
enum MapFlag : long { MapPrivate = 0x02, MapAnonymous = 0x20 };

constexpr unsigned long PageSize = 4096;

// bytes rounded up to whole pages.
constexpr unsigned long PageRound(unsigned long bytes) {
    return (bytes + PageSize - 1) & ~(PageSize - 1);
}

// Private zero-filled pages; null when the kernel refuses them.
inline void* MapMemory(unsigned long bytes, long protection = ProtectRead | ProtectWrite) {
    long block[6] = {0, static_cast<long>(bytes), protection, MapPrivate | MapAnonymous, -1, 0};
    long result = Call(CallMmap, reinterpret_cast<long>(block));
    return Failed(result) ? nullptr : reinterpret_cast<void*>(result);
}
inline long UnmapMemory(void* address, unsigned long bytes) {
    return Call(CallMunmap, reinterpret_cast<long>(address), static_cast<long>(bytes));
}
inline long Protect(void* address, unsigned long bytes, long protection) {
    return Call(CallMprotect, reinterpret_cast<long>(address), static_cast<long>(bytes),
                protection);
}

// Whether the page at address (page-aligned) is mapped: mincore fails with
// ENOMEM for a page that is not.
inline bool IsPageMapped(unsigned long address) {
    unsigned char resident;
    return !Failed(Call(CallResident, static_cast<long>(address), static_cast<long>(PageSize),
                        reinterpret_cast<long>(&resident)));
}
// Whether every page from address (page-aligned) for bytes is mapped: msync
// with MS_ASYNC, which writes nothing back, fails with ENOMEM at a hole.
inline bool IsRangeMapped(unsigned long address, unsigned long bytes) {
    constexpr long SyncAsync = 1; // MS_ASYNC
    return !Failed(Call(CallSync, static_cast<long>(address), static_cast<long>(bytes), SyncAsync));
}

} // namespace kernel
