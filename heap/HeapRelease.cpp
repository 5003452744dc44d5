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

// All ones when the condition holds, 0 when not.
static inline UInt32 MaskIf(bool condition) {
    return 0u - static_cast<UInt32>(condition);
}

// The merge with the block before makes no branch on whether that block is
// free. Under churn it goes either way at random, and a branch on it is
// mispredicted almost every other release; instead a predecessor in use
// counts as a free one of size 0, whose merge changes nothing. The test of
// the block after stays a branch: made without one, its outcome would hold
// up the ring's relinking, and where the outcome repeats (blocks released
// in the order they were made, a join) that costs more than it saves.

// The size of the free block before this one (of size bytes), 0 when the
// block before is in use (before is 0). The merged size is checked before
// the predecessor's header is read, so a corrupt tag neither sends the read
// outside the area nor wraps the sum. With the block before in use the
// block's own header is read in place of the tag (the word before a pointer
// that is no block need not be readable) and counts for nothing.
static UInt32 FreePredecessorSize(Address block, UInt32 size, UInt32 before, Address location) {
    UInt32 tag = WordAt(block - (4 & before)) & before;
    if (tag > BlockArea - size || ((HeaderOf(block - tag) ^ tag) & before) != 0) {
        RaiseRuntimeError(ErrorInvalidBlock, location);
    }
    return tag;
}

// Puts the block first on the ring unless it merged with the free block
// before it (before is all ones). Then the link words written are inside the
// merged block, and the first member keeps the sentinel before it, as the
// first member always has.
static void LinkFirstUnlessMerged(Address block, UInt32 before) {
    Address first = FreeRing.next;
    PreviousOf(block) = RingSentinel();
    NextOf(block) = first;
    PreviousOf(first) = block ^ ((RingSentinel() ^ block) & before);
    FreeRing.next = block ^ ((first ^ block) & before);
}

// Takes the block after the free block merged (of size bytes, below the
// whole area) off the ring when it is free and returns its size; 0 when it
// is in use. As before the predecessor: the size first, then the tag that
// must repeat it.
static UInt32 TakeFreeSuccessor(Address next, UInt32 nextHeader, UInt32 size, Address location) {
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
    UInt32 before = MaskIf((size & PreviousFree) != 0);
    size &= ~PreviousFree;
    // The block after is the same whatever merges: its header is read first,
    // so that its miss overlaps the predecessor's.
    Address next = block + size;
    UInt32 nextHeader = HeaderOf(next);
    UInt32 tag = FreePredecessorSize(block, size, before, location);
    Address merged = block - tag;
    size += tag;
    // The ring ends the same whichever of the two moves comes first.
    if (__builtin_expect(size < BlockArea, 1)) {
        size += TakeFreeSuccessor(next, nextHeader, size, location);
    }
    LinkFirstUnlessMerged(block, before);
    if (__builtin_expect(size == BlockArea, 0)) {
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
