#include "heap/heap.h"
#include "heap/heap_poisoning.h"
#include "heap/heap_state.h"
#include "support/runtime_error.h"

// Next-fit from SearchStart over the one ring of free blocks. The walk needs
// no end test: the start member's size word is raised to the request while
// it runs, so it stops there at the latest, which means nothing fits. When
// the start or its successor fits, the walk is not needed.
static Address FindFreeBlock(UInt32 size) {
    Address start = SearchStart;
    UInt32 saved = HeaderOf(start);
    if (saved >= size) {
        return start;
    }
    Address member = NextOf(start);
    if (HeaderOf(member) >= size) {
        return member;
    }
    HeaderOf(start) = size;
    do {
        member = NextOf(member);
    } while (HeaderOf(member) < size);
    HeaderOf(start) = saved;
    return member == start ? 0 : member;
}

// A new region is one free block over its whole area, followed by the end
// marker, first on the ring and where the search goes on.
static Address NewRegionBlock(Address location) {
    Address block = RegionAllocate(RegionRequest, location);
    HeaderOf(block) = BlockArea;
    TagOf(block, BlockArea) = BlockArea;
    HeaderOf(block + BlockArea) = EndMarker;
    RingLinkFirst(block);
    SearchStart = block;
    return block;
}

__attribute__((noinline)) void* HEAPCALL HeapAllocate(UInt32 bytes) {
    Address location = reinterpret_cast<Address>(__builtin_return_address(0));
    if (bytes == 0) {
        return nullptr;
    }
    if (bytes >= LargeThreshold) {
        // With its header word added the count must not wrap.
        if (bytes > 0xFFFFFFFFu - HeaderSize) {
            RaiseRuntimeError(ErrorOutOfMemory, location);
        }
        Address start = RegionAllocate(bytes + HeaderSize, location);
        HeaderOf(start) = 0;
        UnpoisonBytes(start + HeaderSize, bytes);
        return PointerOf(start);
    }
    UInt32 size = BlockSizeFor(bytes);
    Address block = FindFreeBlock(size);
    if (block == 0) {
        block = NewRegionBlock(location);
    }
    UInt32 whole = HeaderOf(block);
    UInt32 rest = whole - size;
    if (rest < SmallestBlock) {
        RingTake(block);
        HeaderOf(block + whole) &= ~PreviousFree;
        HeaderOf(block) = whole | InUse;
    } else {
        // The rest takes the block's place on the ring; the block after it
        // keeps its bit 0, since its predecessor is still free.
        HeaderOf(block) = size | InUse;
        Address remainder = block + size;
        HeaderOf(remainder) = rest;
        TagOf(remainder, rest) = rest;
        RingReplace(block, remainder);
    }
    MarkBlockInUse(block, HeaderOf(block) & SizeBits, bytes);
    return PointerOf(block);
}
