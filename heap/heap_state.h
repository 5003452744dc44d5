// The block heap's state and the layout of its regions and blocks.
//
// A block is named by the address of its header word. Blocks are read and
// written as 32-bit words through HeapWord, which may alias anything: the
// same bytes are a caller's data one moment and a header or ring link the
// next. Nor need it be aligned: a pointer handed to the heap is read as a
// block's whatever it is, and the checks are made on what its words hold.
#pragma once

#include "heap/heap_entry_table.h"
#include "support/types.h"

typedef UInt32 __attribute__((__may_alias__, __aligned__(1))) HeapWord;

// Every system allocation of the heap starts with its link word, the
// address of the allocation before it in RegionChain.
constexpr UInt32 RegionLinkSize = 4;
// Every block starts with its header word, a large block's included (which
// is 0); the caller's bytes follow it.
constexpr UInt32 HeaderSize = 4;

// Requests of this many bytes or more get a system allocation of their own.
constexpr UInt32 LargeThreshold = 0x7FF4;
// What a small-block region asks of RegionAllocate (its link comes on top).
constexpr UInt32 RegionRequest = 0xFFFC;
// The block area of a region: everything between the link and the end marker.
constexpr UInt32 BlockArea = 0xFFF8;
// Header, two ring links and the trailing tag.
constexpr UInt32 SmallestBlock = 16;
// The end marker of a new region: in use, its predecessor (the area) free.
constexpr UInt32 EndMarker = 0x80000001;

// Header bits: the block is in use; the block physically before it is free.
constexpr UInt32 InUse = 0x80000000;
constexpr UInt32 PreviousFree = 0x1;
constexpr UInt32 SizeBits = 0x7FFFFFFC;

// The ring's sentinel, laid out like a free block: size word, previous, next.
// With size 0 it never satisfies a request.
struct FreeRingRecord {
    UInt32 size;
    Address previous;
    Address next;
};

extern FreeRingRecord FreeRing;
extern Address SearchStart; // the ring member where the next search begins
extern Address RegionChain; // newest system allocation of the heap; 0: none

// Called with the return address of the heap operation that was asked, so
// that a refusal names the place in its caller.
Address RegionAllocate(UInt32 bytes, Address location);
void RegionRelease(Address start, Address location);

// True when the block now has room for n bytes, without moving it.
bool HEAPCALL TryResizeInPlace(void* block, UInt32 bytes);

inline HeapWord& WordAt(Address at) {
    return *reinterpret_cast<HeapWord*>(at);
}

inline Address RingSentinel() {
    return reinterpret_cast<Address>(&FreeRing);
}
inline Address BlockOf(void* pointer) {
    return reinterpret_cast<Address>(pointer) - HeaderSize;
}
inline void* PointerOf(Address block) {
    return reinterpret_cast<void*>(block + HeaderSize);
}

inline HeapWord& HeaderOf(Address block) {
    return WordAt(block);
}
inline HeapWord& PreviousOf(Address block) {
    return WordAt(block + 4);
}
inline HeapWord& NextOf(Address block) {
    return WordAt(block + 8);
}
// A free block's last word repeats its size.
inline HeapWord& TagOf(Address block, UInt32 size) {
    return WordAt(block + size - 4);
}

// Header, two links and trailing tag for n bytes of a caller, in steps of 4.
inline UInt32 BlockSizeFor(UInt32 bytes) {
    UInt32 size = (bytes + 7) & ~3u;
    return size < SmallestBlock ? SmallestBlock : size;
}

inline void RingUnlink(Address block) {
    Address previous = PreviousOf(block);
    Address next = NextOf(block);
    NextOf(previous) = next;
    PreviousOf(next) = previous;
}

// Every block that leaves the ring goes through one of these two, so the
// start stays a ring member. RingRemove keeps the start where it is unless
// it is the block leaving: then the start moves to its successor.
inline void RingRemove(Address block) {
    if (SearchStart == block) {
        SearchStart = NextOf(block);
    }
    RingUnlink(block);
}

// The block leaves the ring and the next search begins at its successor:
// next fit goes on from where it took a block.
inline void RingTake(Address block) {
    Address next = NextOf(block);
    RingUnlink(block);
    SearchStart = next;
}

// The replacement takes the block's place between its ring neighbours and
// the next search begins at it.
inline void RingReplace(Address block, Address replacement) {
    Address previous = PreviousOf(block);
    Address next = NextOf(block);
    PreviousOf(replacement) = previous;
    NextOf(replacement) = next;
    NextOf(previous) = replacement;
    PreviousOf(next) = replacement;
    SearchStart = replacement;
}

// New free blocks go right after the sentinel.
inline void RingLinkFirst(Address block) {
    Address next = FreeRing.next;
    PreviousOf(block) = RingSentinel();
    NextOf(block) = next;
    PreviousOf(next) = block;
    FreeRing.next = block;
}
