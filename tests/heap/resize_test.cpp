// Resize on real regions: in place when the block or its free successor has
// room, otherwise moved with its contents; large blocks always move.
#include <ostream>
#include <string>

#include "platform/memory.h"
#include "tests/heap/heap_inspect.h"

namespace {

using HeapResizeTest = HeapTest;

// Multiplying by 13, which is odd, makes the pattern repeat only after 256 bytes, so contents
// copied to a slightly wrong offset do not match.
void Fill(void* p, UInt32 bytes, Byte seed) {
    Byte* b = static_cast<Byte*>(p);
    for (UInt32 i = 0; i < bytes; ++i) {
        b[i] = static_cast<Byte>(seed + i * 13);
    }
}

::testing::AssertionResult Holds(const void* p, UInt32 bytes, Byte seed) {
    const Byte* b = static_cast<const Byte*>(p);
    for (UInt32 i = 0; i < bytes; ++i) {
        // The cast wraps the sum as Fill does: with seed 1, byte 20 is 261, stored as 5. Without
        // it the comparison would be made on the unwrapped number.
        if (b[i] != static_cast<Byte>(seed + i * 13)) {
            return ::testing::AssertionFailure() << "byte " << i << " of " << bytes << " lost";
        }
    }
    return ::testing::AssertionSuccess();
}

// Resizing a small block to 0 keeps it where it is: a block of 32 bytes or
// more is cut to 16 and its tail released; 16 to 28 bytes stay whole.
struct ZeroCase {
    UInt32 bytes;     // first allocated
    UInt32 blockSize; // its block size
    // True when at least 16 bytes, the smallest block, remain beyond the first 16: a block of 32
    // leaves exactly 16, one of 28 only 12.
    bool cut;
};

void PrintTo(const ZeroCase& c, std::ostream* out) {
    *out << c.bytes << " bytes, block of " << c.blockSize << (c.cut ? ", cut" : ", kept whole");
}

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second Test base
// beside HeapTest's.
class ResizeToZero : public HeapTest, public ::testing::WithParamInterface<ZeroCase> {};

TEST_P(ResizeToZero, KeepsTheBlockInPlace) {
    const ZeroCase& c = GetParam();
    void* p = HeapAllocate(c.bytes);
    void* guard = HeapAllocate(8); // so the tail has a block in use after it
    ASSERT_EQ(HeaderAt(p), c.blockSize | InUse);
    EXPECT_EQ(HeapResize(p, 0), p);
    HeapView view = Sound();
    if (c.cut) {
        EXPECT_EQ(HeaderAt(p), 16u | InUse);
        Address tail = BlockAt(p) + 16;
        // A free block's header is its bare size. The guard keeps this tail from merging with the
        // region's free rest, which would make the size larger.
        EXPECT_EQ(Word(tail), c.blockSize - 16);
        EXPECT_EQ(FreeRing.next, tail) << "the tail goes right after the sentinel";
        EXPECT_EQ(HeaderAt(guard), 16u | InUse | PreviousFree);
    } else {
        EXPECT_EQ(HeaderAt(p), c.blockSize | InUse);
        EXPECT_EQ(HeaderAt(guard), 16u | InUse) << "nothing freed before the guard";
        // The one free block is the region's rest after the guard.
        EXPECT_EQ(view.ring.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeToZero,
                         ::testing::Values(ZeroCase{1, 16, false}, ZeroCase{24, 28, false},
                                           ZeroCase{25, 32, true}, ZeroCase{500, 504, true}),
                         [](const auto& info) {
                             return "Bytes" + std::to_string(info.param.bytes);
                         });

// Cutting 204 to 56 frees 148 bytes, which join the 64 of b into one free block of 212.
TEST_F(HeapResizeTest, ShrinkingFreesTheTailMergedWithAFreeSuccessor) {
    void* a = HeapAllocate(200); // 204
    void* b = HeapAllocate(60);  // 64
    void* c = HeapAllocate(60);
    Fill(a, 200, 1);
    HeapRelease(b);
    EXPECT_EQ(HeapResize(a, 50), a);
    EXPECT_EQ(HeaderAt(a), 56u | InUse);
    EXPECT_TRUE(Holds(a, 50, 1));
    Address tail = BlockAt(a) + 56;
    EXPECT_EQ(Word(tail), 148u + 64u);
    // A free block repeats its size in its last word, here at offset 208, where a release of the
    // block after it looks for the start.
    EXPECT_EQ(Word(tail + 212 - 4), 212u);
    EXPECT_EQ(HeaderAt(c), 64u | InUse | PreviousFree);
    // The ring lists the merged tail first, then the region's rest after c; b must no longer have
    // an entry of its own.
    EXPECT_EQ((std::vector<Address>{tail, BlockAt(c) + 64}), Sound().ring);
}

TEST_F(HeapResizeTest, ShrinkingByLessThanTheSmallestBlockKeepsTheWholeBlock) {
    void* a = HeapAllocate(200); // 204
    HeapAllocate(8);
    EXPECT_EQ(HeapResize(a, 190), a); // 196: 8 bytes spare stay with it
    EXPECT_EQ(HeaderAt(a), 204u | InUse);
    Sound();
}

// The PreviousFree bit in b's header records that a is free. A resize that wrote only the new size
// and InUse would lose it, and b's later release would not merge with a.
TEST_F(HeapResizeTest, ShrinkingKeepsBitZeroOfAFreePredecessor) {
    void* a = HeapAllocate(60);
    void* b = HeapAllocate(300);
    HeapAllocate(8);
    HeapRelease(a);
    EXPECT_EQ(HeapResize(b, 10), b);
    EXPECT_EQ(HeaderAt(b), 16u | InUse | PreviousFree);
    Sound();
}

// The rest of the region holds 65528 - 104 = 65424 bytes. Growth to 1004 needs 900 of them, and
// the other 64524 become a free block again.
TEST_F(HeapResizeTest, GrowingTakesInTheFreeSuccessorAndReleasesWhatIsSpare) {
    void* a = HeapAllocate(100); // 104, the region's rest after it
    Fill(a, 100, 7);
    EXPECT_EQ(SearchStart, BlockAt(a) + 104);
    EXPECT_EQ(HeapResize(a, 1000), a);
    EXPECT_EQ(HeaderAt(a), 1004u | InUse);
    EXPECT_TRUE(Holds(a, 100, 7));
    Address tail = BlockAt(a) + 1004;
    EXPECT_EQ(Word(tail), BlockArea - 1004);
    EXPECT_EQ((std::vector<Address>{tail}), Sound().ring);
    // The absorbed rest was the ring's only block, so its successor is the sentinel. A start left
    // at offset 104 would now point into the contents of a.
    EXPECT_EQ(SearchStart, Sentinel()) << "the absorbed start moved on to its successor";
}

// The size asked for does not turn a block into a large one: a nonzero header keeps it a region's
// block, so it can grow and shrink in place at any size the area has room for.
TEST_F(HeapResizeTest, SmallBlockGrowsInPlacePastTheLargeThreshold) {
    void* a = HeapAllocate(100);
    EXPECT_EQ(HeapResize(a, 40000), a);
    EXPECT_EQ(HeaderAt(a), 40004u | InUse);
    EXPECT_EQ(Word(BlockAt(a) + 40004), BlockArea - 40004);
    EXPECT_EQ(SystemBlocks(), 1);
    Fill(a, 40000, 3);
    Sound();
    EXPECT_EQ(HeapResize(a, 32756), a) << "and shrinks in place from there";
    EXPECT_TRUE(Holds(a, 32756, 3));
    Sound();
}

// In-place growth can make one block fill its region's whole area; its
// release hands the region back like any other wholly free region.
TEST_F(HeapResizeTest, BlockGrownOverTheWholeAreaGoesBackWithItsRegion) {
    void* a = HeapAllocate(100);
    Address region = RegionChain;
    // The remaining 4 bytes cannot form a block of 16, so the block takes them too and its header
    // shows the whole area.
    EXPECT_EQ(HeapResize(a, BlockArea - 8), a); // 65524 of 65528: 4 spare
    EXPECT_EQ(HeaderAt(a), BlockArea | InUse);
    // The area starts 4 bytes into the region, so this word lies just past it: 4 + 65528 is
    // 0xFFFC. It carries no PreviousFree bit, since nothing before it is free.
    EXPECT_EQ(Word(region + 0xFFFC), InUse);
    EXPECT_TRUE(Sound().ring.empty());
    EXPECT_EQ(SearchStart, Sentinel());

    EXPECT_EQ(HeapResize(a, 20), a) << "cut back in place";
    EXPECT_EQ(HeaderAt(a), 24u | InUse);
    Sound();
    // This time the count plus its 4-byte header is exactly 65528, so the whole area is reached
    // with nothing spare.
    EXPECT_EQ(HeapResize(a, BlockArea - 4), a);
    HeapRelease(a);
    EXPECT_EQ(SystemBlocks(), 0);
    EXPECT_EQ(RegionChain, 0u);
    EXPECT_EQ(FreeRing.next, Sentinel());
}

TEST_F(HeapResizeTest, GrowingMovesWhenTheSuccessorIsTooSmallOrInUse) {
    void* a = HeapAllocate(100); // 104
    void* b = HeapAllocate(100);
    void* c = HeapAllocate(100);
    Fill(a, 100, 9);
    Fill(c, 100, 11);
    HeapRelease(b);
    // The moved block comes from the free rest after c, which makes it the neighbour that blocks
    // c's growth below.
    void* moved = HeapResize(a, 300); // 304 > 104 + 104
    EXPECT_NE(moved, a);
    EXPECT_TRUE(Holds(moved, 100, 9));
    EXPECT_EQ(Word(BlockAt(a)), 208u) << "the old block merged with its free successor";
    Sound();

    // 101 bytes and the header round up to 108, just 4 more than c has, and even that needs a free
    // successor.
    void* movedAgain = HeapResize(c, 101); // c's successor is the moved block
    EXPECT_NE(movedAgain, c);
    EXPECT_TRUE(Holds(movedAgain, 100, 11));
    Sound();
}

// Large blocks always move, keeping the smaller of the two sizes' bytes.
struct LargeCase {
    UInt32 from;
    UInt32 to;
};

void PrintTo(const LargeCase& c, std::ostream* out) {
    *out << c.from << " to " << c.to << " bytes";
}

// Runs on the same heap fixture as the other tests, with the two sizes as its parameter.
class LargeResize : public HeapTest, public ::testing::WithParamInterface<LargeCase> {};

TEST_P(LargeResize, MovesWithItsContents) {
    const LargeCase& c = GetParam();
    void* p = HeapAllocate(c.from);
    HeapAllocate(8); // a small block in use after any small one
    Fill(p, c.from, 5);
    void* q = HeapResize(p, c.to);
    EXPECT_NE(q, p);
    // After a shrink only c.to bytes exist at q, and after growth the bytes past c.from were never
    // filled.
    EXPECT_TRUE(Holds(q, c.from < c.to ? c.from : c.to, 5));
    HeapView view = Sound();
    size_t large = 0;
    for (const RegionView& r : view.regions) {
        large += r.large;
    }
    // A count of 2 would mean the old block stayed on the chain after the move; going from 40000
    // to 100 must leave no large block at all.
    EXPECT_EQ(large, (c.to >= LargeThreshold) ? 1u : 0u) << "the old large block went back";
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeResize,
                         ::testing::Values(LargeCase{40000, 50000}, LargeCase{50000, 40000},
                                           LargeCase{40000, 40000}, LargeCase{40000, 100},
                                           LargeCase{32756, 32757}),
                         [](const auto& info) {
                             // Gives names such as 40000To50000, unique for each pair and made
                             // only of characters a test name may have.
                             return std::to_string(info.param.from) + "To" +
                                    std::to_string(info.param.to);
                         });

// Unlike a small block, which stays in place as 16 bytes, a large one resized to 0 goes back to
// the system and the result is null.
TEST_F(HeapResizeTest, LargeBlockResizedToZeroIsReleased) {
    void* p = HeapAllocate(50000);
    EXPECT_EQ(HeapResize(p, 0), nullptr);
    EXPECT_EQ(SystemBlocks(), 0);
    EXPECT_EQ(RegionChain, 0u);
}

TEST_F(HeapResizeTest, SmallBlockWithoutRoomMovesToALargeOne) {
    void* a = HeapAllocate(1000);
    HeapAllocate(8);
    Fill(a, 1000, 2);
    void* q = HeapResize(a, 70000);
    EXPECT_NE(q, a);
    // A header of 0 marks a large block.
    EXPECT_EQ(HeaderAt(q), 0u);
    // The system's block starts 8 bytes before q, at the chain link, and the header follows: 70000
    // + 4 + 4 is 70008.
    EXPECT_EQ(LocalSize(reinterpret_cast<HLOCAL>(BlockAt(q) - 4)), 70008u);
    EXPECT_TRUE(Holds(q, 1000, 2));
    Sound();
}

} // namespace
