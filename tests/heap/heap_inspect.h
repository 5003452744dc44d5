// Reading the block heap's state from outside: a walk of every region and of
// the free ring that checks each layout rule on the way, and a fixture that
// starts every test from an empty heap.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "heap/heap.h"
#include "heap/heap_state.h"

struct BlockView {
    Address block;
    UInt32 header;
    UInt32 size; // bits 31 and 0 cleared
    bool used;
};

struct RegionView {
    Address region; // the system allocation, link word first
    bool large;
    UInt32 systemBytes;            // LocalSize of the allocation
    std::vector<BlockView> blocks; // small regions only, in address order
};

struct HeapView {
    std::vector<RegionView> regions; // RegionChain order, newest first
    std::vector<Address> ring;       // members after the sentinel, in next order
    std::vector<std::string> faults; // every rule found broken; empty when sound
};

// Walks RegionChain and FreeRing and checks: sentinel size 0 and links that
// agree both ways; SearchStart on the ring; each region's blocks tile its
// area up to an end marker with bit 31; sizes in steps of 4 from 16 to
// 0xFFF8; bit 0 set exactly after a free block; free blocks with bits 31 and
// 0 clear, tag equal to header, never neighbours, and exactly the ring's
// members; no region without a block in use; large blocks with header 0.
HeapView InspectHeap();

// What reads or plants the heap's own words, which the sanitizer build
// marks as no caller's, is not checked against those marks.
#define READS_HEAP_WORDS __attribute__((no_sanitize("address")))

// The block at a caller's pointer.
inline Address BlockAt(const void* p) {
    return reinterpret_cast<Address>(p) - 4;
}
READS_HEAP_WORDS inline UInt32 HeaderAt(const void* p) {
    return WordAt(BlockAt(p));
}
READS_HEAP_WORDS inline UInt32 Word(Address a) {
    return WordAt(a);
}
// A free block's ring links.
inline Address PreviousMember(Address block) {
    return Word(block + 4);
}
inline Address NextMember(Address block) {
    return Word(block + 8);
}
// Overwrites one of the heap's words, as a test of its refusals does.
READS_HEAP_WORDS inline void PlantWord(Address a, UInt32 value) {
    WordAt(a) = value;
}
inline Address Sentinel() {
    return RingSentinel();
}

// Every test starts from the heap's start-up values, and the regions a test
// leaves behind go back to the system so that the next one counts from zero.
class HeapTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // System blocks the heap holds now, counted by the platform.
    long SystemBlocks() const;
    // InspectHeap, with every broken rule a test failure.
    HeapView Sound();

  private:
    long baseline_ = 0;
};
