#include "heap/heap_poisoning.h"
#include "heap/heap_state.h"
#include "platform/memory.h"
#include "support/runtime_error.h"

// Every system allocation of the heap starts with its link in RegionChain.
// None of it is a caller's until an allocation hands part of it out.
Address RegionAllocate(UInt32 bytes, Address location) {
    // A count that wraps with the link added is one the system cannot give.
    if (bytes > 0xFFFFFFFFu - RegionLinkSize) {
        RaiseRuntimeError(ErrorOutOfMemory, location);
    }
    Address region = reinterpret_cast<Address>(LocalAlloc(LMEM_FIXED, bytes + RegionLinkSize));
    if (region == 0) {
        RaiseRuntimeError(ErrorOutOfMemory, location);
    }
    PoisonBytes(region, bytes + RegionLinkSize);
    WordAt(region) = RegionChain;
    RegionChain = region;
    return region + RegionLinkSize;
}
