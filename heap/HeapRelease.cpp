#include "heap/heap.h"
#include "heap/heap_poisoning.h"
#include "heap/heap_state.h"
#include "support/runtime_error.h"

// Only a header of exactly 0 is a large block. Any other with bit 31 clear is
// a free block, released before: taking it for a large one would hand back
// the region of a region's first block.
static void ReleaseLargeBlock(Address block, UInt32 header, Address location) {
    if (header != 0) {
        RaiseRuntimeError(ErrorInvalidBlock, location);
    }
    RegionRelease(block, location);
}

// The size of the free block before this one (of size bytes), which already
// is on the ring. The merged size is checked before the predecessor is read,
// so a corrupt tag neither sends the read outside the area nor wraps the sum.
static UInt32 FreePredecessorSize(Address block, UInt32 size, Address location) {
    UInt32 tag = WordAt(block - 4);
    if (tag > BlockArea - size || HeaderOf(block - tag) != tag) {
        RaiseRuntimeError(ErrorInvalidBlock, location);
    }
    return tag;
}

// Takes the block after the free block merged (of size bytes) off the ring
// when it is free and returns its size; 0 when it is in use. As before the
// predecessor: the size first, then the tag that must repeat it.
static UInt32 TakeFreeSuccessor(Address merged, UInt32 size, Address location) {
    Address next = merged + size;
    UInt32 nextHeader = HeaderOf(next);
    if ((nextHeader & InUse) != 0) {
        return 0;
    }
    if (nextHeader > BlockArea - size || TagOf(next, nextHeader) != nextHeader) {
        RaiseRuntimeError(ErrorInvalidBlock, location);
    }
    RingRemove(next);
    return nextHeader;
}

// A merged free block that covers its region's whole area: the region goes
// back to the system at once.
static void ReleaseArea(Address block, Address location) {
    RingTake(block);
    RegionRelease(block, location);
}

// Frees a small block of size bytes (its header's bit 0 still set when the
// block before it is free), merging it with its free neighbours.
static void FreeSmallBlock(Address block, UInt32 size, Address location) {
    Address merged = block;
    if (size & PreviousFree) {
        size &= ~PreviousFree;
        UInt32 before = FreePredecessorSize(block, size, location);
        merged = block - before;
        size += before;
    } else {
        RingLinkFirst(block);
    }
    if (size < BlockArea) {
        size += TakeFreeSuccessor(merged, size, location);
    }
    if (size == BlockArea) {
        ReleaseArea(merged, location);
        return;
    }
    HeaderOf(merged) = size;
    HeaderOf(merged + size) |= PreviousFree;
    TagOf(merged, size) = size;
}

__attribute__((noinline)) void HEAPCALL HeapRelease(void* pointer) {
    Address location = reinterpret_cast<Address>(__builtin_return_address(0));
    if (reinterpret_cast<Address>(pointer) <= HeaderSize) {
        RaiseRuntimeError(ErrorInvalidBlock, location);
    }
    Address block = BlockOf(pointer);
    UInt32 header = HeaderOf(block);
    if ((header & InUse) == 0) {
        ReleaseLargeBlock(block, header, location);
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
    // Nothing of a free block is a caller's; its neighbours, when free,
    // already are poisoned.
    PoisonBytes(block, size & SizeBits);
    FreeSmallBlock(block, size, location);
}
