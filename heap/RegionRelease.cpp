#include "heap/heap_state.h"
#include "platform/memory.h"
#include "support/runtime_error.h"

// start is an address handed out by RegionAllocate; anything else is refused
// before the system sees it.
void RegionRelease(Address start, Address location) {
    Address region = start - RegionLinkSize;
    Address link = reinterpret_cast<Address>(&RegionChain);
    while (WordAt(link) != region) {
        if (WordAt(link) == 0) {
            RaiseRuntimeError(ErrorInvalidBlock, location);
        }
        link = WordAt(link);
    }
    WordAt(link) = WordAt(region);
    LocalFree(reinterpret_cast<HLOCAL>(region));
}
