#include "core/termination.h"
#include "heap/heap.h"
#include "heap/heap_state.h"

// The merged free block covers its region's whole area: the region goes
// back to the system at once.
static void ReleaseArea(Address block, Address location) {
    RingUnlink(block);
    SearchStart = NextOf(block);
    RegionRelease(block, location);
}

__attribute__((noinline)) void HEAPCALL HeapRelease(void* pointer) {
    Address location = reinterpret_cast<Address>(__builtin_return_address(0));
    if (reinterpret_cast<Address>(pointer) <= 4) {
        RaiseRuntimeError(ErrorInvalidBlock, location);
    }
    Address block = BlockOf(pointer);
    UInt32 header = HeaderOf(block);
    if ((header & InUse) == 0) {
        // Only a header of exactly 0 is a large block. Any other with bit 31
        // clear is a free block, released before: taking it for a large one
        // would hand back the region of a region's first block.
        if (header != 0) {
            RaiseRuntimeError(ErrorInvalidBlock, location);
        }
        RegionRelease(block, location);
        return;
    }
    UInt32 size = header & ~InUse;
    if (size > BlockArea) {
        RaiseRuntimeError(ErrorInvalidBlock, location);
    }
    if (size == BlockArea) {
        // Grown in place over its whole area, the block is its region's only
        // one; RegionRelease refuses it unless it starts a region.
        RegionRelease(block, location);
        return;
    }

    Address merged = block;
    if (size & PreviousFree) {
        size &= ~PreviousFree;
        UInt32 tag = WordAt(block - 4);
        // The merged size is checked before the predecessor is read, so a
        // corrupt tag neither sends the read outside the area nor wraps the sum.
        if (tag > BlockArea - size || HeaderOf(block - tag) != tag) {
            RaiseRuntimeError(ErrorInvalidBlock, location);
        }
        merged = block - tag; // already on the ring
        size += tag;
        if (size == BlockArea) {
            ReleaseArea(merged, location);
            return;
        }
    } else {
        RingLinkFirst(block);
    }

    Address next = merged + size;
    UInt32 nextHeader = HeaderOf(next);
    if ((nextHeader & InUse) == 0) {
        // As above: the size first, then the tag that must repeat it.
        if (nextHeader > BlockArea - size || TagOf(next, nextHeader) != nextHeader) {
            RaiseRuntimeError(ErrorInvalidBlock, location);
        }
        size += nextHeader;
        if (SearchStart == next) {
            SearchStart = NextOf(next);
        }
        RingUnlink(next);
        if (size == BlockArea) {
            ReleaseArea(merged, location);
            return;
        }
    }
    HeaderOf(merged) = size;
    HeaderOf(merged + size) |= PreviousFree;
    TagOf(merged, size) = size;
}
