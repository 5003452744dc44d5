// Allocation and release on real regions: the exact header, tag, bit and
// ring state after each step.
#include <ostream>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "tests/heap/heap_inspect.h"

namespace {

using HeapAllocateTest = HeapTest;
using HeapReleaseTest = HeapTest;

TEST_F(HeapAllocateTest, ZeroBytesGiveNullAndTakeNoRegion) {
    EXPECT_EQ(HeapAllocate(0), nullptr);
    EXPECT_EQ(RegionChain, 0u);
    EXPECT_EQ(SystemBlocks(), 0);
}

struct SizeCase {
    UInt32 bytes;
    UInt32 blockSize; // small block size, 0 for a large block
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.bytes << " bytes";
    if (c.blockSize == 0) {
        *out << ", a large block";
    } else {
        *out << ", a block of " << c.blockSize;
    }
}

class BlockSizes : public HeapTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(BlockSizes, RequestGetsItsBlock) {
    const SizeCase& c = GetParam();
    Byte* p = static_cast<Byte*>(HeapAllocate(c.bytes));
    ASSERT_NE(p, nullptr);
    Address region = RegionChain;
    if (c.blockSize == 0) {
        // A system allocation of its own: link, header word 0, the bytes.
        EXPECT_EQ(reinterpret_cast<Address>(p), region + 8);
        EXPECT_EQ(HeaderAt(p), 0u);
        EXPECT_EQ(LocalSize(reinterpret_cast<HLOCAL>(region)), c.bytes + 8);
        EXPECT_EQ(FreeRing.next, Sentinel()) << "a large block touches no ring";
    } else {
        EXPECT_EQ(reinterpret_cast<Address>(p), region + 8) << "front of the first area";
        EXPECT_EQ(HeaderAt(p), c.blockSize | InUse);
        Address rest = BlockAt(p) + c.blockSize;
        EXPECT_EQ(Word(rest), BlockArea - c.blockSize);
    }
    // Every byte asked for is the caller's: writing them all breaks nothing.
    for (UInt32 i = 0; i < c.bytes; ++i) {
        p[i] = static_cast<Byte>(i * 7);
    }
    Sound();
    HeapRelease(p);
    EXPECT_EQ(SystemBlocks(), 0);
}

INSTANTIATE_TEST_SUITE_P(Edges, BlockSizes,
                         ::testing::Values(SizeCase{1, 16}, SizeCase{12, 16}, SizeCase{13, 20},
                                           SizeCase{96, 100}, SizeCase{32755, 32760},
                                           SizeCase{32756, 0}, SizeCase{100000, 0}),
                         [](const auto& info) {
                             return "Bytes" + std::to_string(info.param.bytes);
                         });

TEST_F(HeapAllocateTest, FirstRequestCarvesTheFrontOfANewRegion) {
    void* p = HeapAllocate(40); // block of 44
    Address region = RegionChain;
    ASSERT_NE(region, 0u);
    EXPECT_EQ(Word(region), 0u) << "the only region links to nothing";
    EXPECT_EQ(SystemBlocks(), 1);
    EXPECT_EQ(HeaderAt(p), 44u | InUse);

    Address rest = region + 4 + 44;
    EXPECT_EQ(Word(rest), BlockArea - 44);
    EXPECT_EQ(Word(rest + BlockArea - 44 - 4), BlockArea - 44) << "trailing tag";
    EXPECT_EQ(Word(region + 0xFFFC), EndMarker) << "bit 0 kept: the rest before it is free";
    EXPECT_EQ(SearchStart, rest);
    EXPECT_EQ(FreeRing.next, rest);
    EXPECT_EQ(FreeRing.previous, rest);
    EXPECT_EQ(PreviousMember(rest), Sentinel());
    EXPECT_EQ(NextMember(rest), Sentinel());
    Sound();
}

TEST_F(HeapAllocateTest, ConsecutiveRequestsAreCarvedOneAfterAnother) {
    Address previous = BlockAt(HeapAllocate(10));
    for (UInt32 bytes : {1u, 30u, 200u, 5000u, 12u}) {
        Address block = BlockAt(HeapAllocate(bytes));
        EXPECT_EQ(block, previous + (Word(previous) & SizeBits));
        previous = block;
    }
    EXPECT_EQ(SystemBlocks(), 1);
    Sound();
}

// Six blocks of 96 bytes, the second and fourth released: the next search
// starts at the region's remainder, and the released blocks are reached only
// once the walk has passed the sentinel.
TEST_F(HeapAllocateTest, NextFitReachesReleasedBlocksOnlyPastTheSentinel) {
    void* b[6];
    for (void*& p : b) {
        p = HeapAllocate(96);
        EXPECT_EQ(HeaderAt(p), 100u | InUse);
    }
    Address region = RegionChain;
    Address rest = BlockAt(b[5]) + 100;
    HeapRelease(b[1]);
    HeapRelease(b[3]);
    Address b1 = BlockAt(b[1]);
    Address b3 = BlockAt(b[3]);
    EXPECT_EQ(Word(b1), 100u);
    EXPECT_EQ(Word(b1 + 96), 100u);
    EXPECT_EQ(HeaderAt(b[2]), 100u | InUse | PreviousFree);
    EXPECT_EQ(HeaderAt(b[4]), 100u | InUse | PreviousFree);
    // Released blocks go right after the sentinel; the search start stays.
    EXPECT_EQ((std::vector<Address>{b3, b1, rest}), Sound().ring);
    EXPECT_EQ(SearchStart, rest);

    void* seventh = HeapAllocate(96);
    EXPECT_EQ(BlockAt(seventh), rest);
    rest += 100;
    EXPECT_EQ(SearchStart, rest);

    // Take the remainder whole in two requests (32760, then exactly the rest).
    UInt32 remaining = BlockArea - 7 * 100;
    void* big = HeapAllocate(32755);
    EXPECT_EQ(BlockAt(big), rest);
    rest += 32760;
    remaining -= 32760;
    void* last = HeapAllocate(remaining - 4);
    EXPECT_EQ(BlockAt(last), rest);
    EXPECT_EQ(HeaderAt(last), remaining | InUse);
    EXPECT_EQ(Word(region + 0xFFFC), InUse) << "the end marker's predecessor is in use";
    EXPECT_EQ(SearchStart, Sentinel()) << "the successor of the block taken whole";

    // From the sentinel the walk meets the fourth block, then the second.
    void* again = HeapAllocate(96);
    EXPECT_EQ(BlockAt(again), b3);
    EXPECT_EQ(HeaderAt(again), 100u | InUse);
    EXPECT_EQ(HeaderAt(b[4]), 100u | InUse) << "bit 0 cleared behind a block taken";
    EXPECT_EQ(SearchStart, b1);
    EXPECT_EQ(BlockAt(HeapAllocate(90)), b1) << "96 of 100 bytes: too little rest to split";
    EXPECT_EQ(HeaderAt(b[1]), 100u | InUse);
    EXPECT_EQ(SearchStart, Sentinel());
    EXPECT_TRUE(Sound().ring.empty());

    // Nothing fits anywhere now: a second region, first on the chain.
    void* next = HeapAllocate(8);
    EXPECT_EQ(reinterpret_cast<Address>(next), RegionChain + 8);
    EXPECT_EQ(Word(RegionChain), region);
    EXPECT_EQ(SystemBlocks(), 2);
    Sound();
}

TEST_F(HeapAllocateTest, ANewRegionGoesFirstOnTheRingAheadOfOlderFreeBlocks) {
    void* a = HeapAllocate(32755); // 32760, then 32768 left
    HeapAllocate(20000);           // 20004, then 12764 left
    void* c = HeapAllocate(20000); // fits nowhere: a second region
    Address first = Word(RegionChain);
    EXPECT_EQ(reinterpret_cast<Address>(a), first + 8);
    EXPECT_EQ(reinterpret_cast<Address>(c), RegionChain + 8);
    Address oldRest = first + 4 + 32760 + 20004;
    Address newRest = RegionChain + 4 + 20004;
    EXPECT_EQ(Word(oldRest), 12764u);
    EXPECT_EQ((std::vector<Address>{newRest, oldRest}), Sound().ring);
    EXPECT_EQ(SearchStart, newRest);
}

TEST_F(HeapReleaseTest, ReleasedBlockAloneJoinsTheRingFirst) {
    void* a = HeapAllocate(20);
    void* b = HeapAllocate(20);
    void* c = HeapAllocate(20);
    HeapRelease(b);
    Address block = BlockAt(b);
    EXPECT_EQ(Word(block), 24u);
    EXPECT_EQ(Word(block + 20), 24u);
    EXPECT_EQ(HeaderAt(c), 24u | InUse | PreviousFree);
    EXPECT_EQ(FreeRing.next, block);
    EXPECT_EQ(PreviousMember(block), Sentinel());
    Sound();
    HeapRelease(a);
    HeapRelease(c);
    EXPECT_EQ(SystemBlocks(), 0);
}

// Release merges with each free neighbour; the merged block keeps the place
// on the ring of a free predecessor, and a successor that was SearchStart
// hands the start on. Every block's bytes hold words that read as a free
// block's size and tag, so a neighbour in use that were taken for a free one
// would show.
struct MergeCase {
    const char* name;
    bool predecessorFree;
    bool successorFree;
};

void PrintTo(const MergeCase& c, std::ostream* out) {
    *out << c.name;
}

class ReleaseMerges : public HeapTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(ReleaseMerges, WithFreeNeighbours) {
    const MergeCase& c = GetParam();
    void* p[5];
    for (void*& q : p) {
        q = HeapAllocate(60); // blocks of 64
        for (int i = 0; i < 15; ++i) {
            static_cast<UInt32*>(q)[i] = 64;
        }
    }
    Address rest = BlockAt(p[4]) + 64;
    if (c.predecessorFree) {
        HeapRelease(p[1]);
    }
    if (c.successorFree) {
        HeapRelease(p[3]);
        // The search may start at any ring member; here at the one absorbed.
        SearchStart = BlockAt(p[3]);
    }
    Address expectedStart = c.successorFree ? NextMember(BlockAt(p[3])) : rest;
    HeapRelease(p[2]);

    Address merged = BlockAt(c.predecessorFree ? p[1] : p[2]);
    UInt32 size = 64 * (1 + c.predecessorFree + c.successorFree);
    EXPECT_EQ(Word(merged), size);
    EXPECT_EQ(Word(merged + size - 4), size);
    EXPECT_EQ(Word(merged + size), 64u | InUse | PreviousFree) << "bit 0 behind it";
    EXPECT_EQ((std::vector<Address>{merged, rest}), Sound().ring);
    EXPECT_EQ(SearchStart, expectedStart);
    for (int i : {0, 4, c.predecessorFree ? -1 : 1, c.successorFree ? -1 : 3}) {
        if (i >= 0) {
            HeapRelease(p[i]);
        }
    }
    EXPECT_EQ(SystemBlocks(), 0);
}

INSTANTIATE_TEST_SUITE_P(Neighbours, ReleaseMerges,
                         ::testing::Values(MergeCase{"Neither", false, false},
                                           MergeCase{"Predecessor", true, false},
                                           MergeCase{"Successor", false, true},
                                           MergeCase{"Both", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeapReleaseTest, WhollyFreeRegionGoesBackAndANewOneComesForTheNextRequest) {
    // Released in an order that merges both ways before the last one goes.
    void* p[4];
    for (void*& q : p) {
        q = HeapAllocate(1000);
    }
    for (int i : {1, 3, 0}) {
        HeapRelease(p[i]);
        EXPECT_EQ(SystemBlocks(), 1);
    }
    HeapRelease(p[2]);
    EXPECT_EQ(SystemBlocks(), 0);
    EXPECT_EQ(RegionChain, 0u);
    EXPECT_EQ(FreeRing.next, Sentinel());
    EXPECT_EQ(FreeRing.previous, Sentinel());
    EXPECT_EQ(SearchStart, Sentinel());

    void* renewed = HeapAllocate(1);
    EXPECT_NE(RegionChain, 0u);
    EXPECT_EQ(reinterpret_cast<Address>(renewed), RegionChain + 8);
    EXPECT_EQ(SystemBlocks(), 1);
    Sound();
}

TEST_F(HeapReleaseTest, OnlyTheWhollyFreeRegionGoesBackFromTheMiddleOfTheChain) {
    // Two blocks of 32760 bytes fill a region's area; a third needs another.
    void* p[5];
    for (void*& q : p) {
        q = HeapAllocate(32755);
    }
    Address regionA = BlockAt(p[0]) - 4;
    Address regionB = BlockAt(p[2]) - 4;
    Address regionC = BlockAt(p[4]) - 4;
    EXPECT_EQ(RegionChain, regionC);
    EXPECT_EQ(Word(regionC), regionB);
    HeapRelease(p[2]);
    EXPECT_EQ(SystemBlocks(), 3);
    HeapRelease(p[3]);
    EXPECT_EQ(SystemBlocks(), 2);
    EXPECT_EQ(RegionChain, regionC);
    EXPECT_EQ(Word(regionC), regionA) << "unlinked from the middle of the chain";
    Sound();
}

TEST_F(HeapReleaseTest, LargeBlocksLeaveTheChainInAnyOrder) {
    void* p[3];
    for (void*& q : p) {
        q = HeapAllocate(40000);
    }
    EXPECT_EQ(SystemBlocks(), 3);
    for (int i : {1, 2, 0}) {
        HeapRelease(p[i]);
        Sound();
    }
    EXPECT_EQ(SystemBlocks(), 0);
    EXPECT_EQ(RegionChain, 0u);
}

// A release must never hand back a region that still holds blocks in use:
// the first block of a region, released while its neighbour lives, is a free
// block, not a region.
TEST_F(HeapReleaseTest, FirstBlockOfARegionReleasedKeepsTheRegion) {
    void* first = HeapAllocate(16);
    void* second = HeapAllocate(16);
    HeapRelease(first);
    EXPECT_EQ(SystemBlocks(), 1);
    EXPECT_EQ(HeaderAt(first), 20u);
    Sound();
    HeapRelease(second);
    EXPECT_EQ(SystemBlocks(), 0);
}

} // namespace
