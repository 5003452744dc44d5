// The block heap tells AddressSanitizer which of its bytes a caller must not
// touch. To the host's allocator a region is one live allocation, so each
// fault planted here goes unseen without the heap's marks; with them, the
// access ends the process (a death test's child) with AddressSanitizer's
// report of poisoned memory.
#include <gtest/gtest.h>

#include <cstring>

#include "heap/heap.h"
#include "heap/heap_state.h"
#include "strings/counted_string.h"

namespace {

// The report names the bytes poisoned; where the shadow's granule holds some
// bytes that are the caller's and the rest not, it has no name for them.
constexpr const char* Poisoned = "AddressSanitizer: (use-after-poison|unknown-crash)";

// Volatile accesses, so that the compiler keeps each one where it stands.
char ReadByte(const void* at) {
    return *static_cast<const volatile char*>(at);
}
void WriteByte(void* at, char value) {
    *static_cast<volatile char*>(at) = value;
}

// Each test starts from an empty heap; a block in use stays in every region
// a test makes, so that no region goes back to the system while the test
// looks at its bytes (the host's allocator would report that on its own).
class PoisonedHeapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeapStartup();
        keeper_ = HeapAllocate(40);
    }
    void TearDown() override { HeapRelease(keeper_); }

    void* keeper_ = nullptr;
};

TEST_F(PoisonedHeapTest, ReadingACountedStringAfterItsLastRelease) {
    CountedString s = nullptr;
    StrFromChars(&s, "hello", 5);
    CountedString stale = s; // holds no reference
    EXPECT_EQ(ReadByte(stale), 'h');
    StrRelease(&s);
    EXPECT_DEATH(ReadByte(stale), Poisoned);
}

TEST_F(PoisonedHeapTest, WritingOneBytePastAStringsTerminator) {
    CountedString s = nullptr;
    StrFromChars(&s, "hello", 5);
    WriteByte(s, 'j'); // its characters and terminator are the caller's
    WriteByte(s + 5, 0);
    EXPECT_DEATH(WriteByte(s + 6, 'x'), Poisoned);
    StrRelease(&s);
}

TEST_F(PoisonedHeapTest, WritingIntoAFreeBlocksLinks) {
    void* before = HeapAllocate(40);
    void* freed = HeapAllocate(40);
    void* after = HeapAllocate(40);
    HeapRelease(freed);                          // in use on both sides: a free block of its own
    EXPECT_DEATH(WriteByte(freed, 0), Poisoned); // previous
    EXPECT_DEATH(WriteByte(static_cast<char*>(freed) + 4, 0), Poisoned);      // next
    EXPECT_DEATH(WriteByte(static_cast<char*>(freed) + 40 - 1, 0), Poisoned); // tag
    HeapRelease(before);
    HeapRelease(after);
}

TEST_F(PoisonedHeapTest, ReadingThroughThePointerThatHeapResizeMovedAway) {
    char* old = static_cast<char*>(HeapAllocate(24));
    void* neighbour = HeapAllocate(24); // so that the block cannot grow in place
    std::memcpy(old, "twenty-four bytes here!", 24);
    char* moved = static_cast<char*>(HeapResize(old, 200));
    ASSERT_NE(moved, old);
    EXPECT_EQ(std::memcmp(moved, "twenty-four bytes here!", 24), 0);
    EXPECT_DEATH(ReadByte(old), Poisoned);
    HeapRelease(moved);
    HeapRelease(neighbour);
}

// Every byte asked for is the caller's (the instrumented memset checks each)
// and the first byte past them is not, whatever block the request got.
class RequestedBytesTest : public PoisonedHeapTest, public ::testing::WithParamInterface<UInt32> {};

TEST_P(RequestedBytesTest, AreUsableAndTheNextByteIsNot) {
    UInt32 bytes = GetParam();
    char* p = static_cast<char*>(HeapAllocate(bytes));
    std::memset(p, 0x5A, bytes);
    EXPECT_DEATH(WriteByte(p + bytes, 0), "AddressSanitizer");
    HeapRelease(p);
}

// 1 to 13: inside the smallest block; 12, 16, 28: up to the block's end,
// where the next header begins; 32755: the largest small block; 32756 and
// more: a large block, whose end is the system allocation's.
INSTANTIATE_TEST_SUITE_P(Sizes, RequestedBytesTest,
                         ::testing::Values(1u, 5u, 12u, 13u, 16u, 28u, 100u, 4001u, 32755u, 32756u,
                                           70000u));

TEST_F(PoisonedHeapTest, ResizingInPlaceMovesTheEndOfWhatIsUsable) {
    char* p = static_cast<char*>(HeapAllocate(100));
    ASSERT_EQ(HeapResize(p, 300), p); // grows into the free block after it
    std::memset(p, 1, 300);
    EXPECT_DEATH(WriteByte(p + 300, 0), Poisoned);
    ASSERT_EQ(HeapResize(p, 20), p); // the tail goes back
    std::memset(p, 2, 20);
    EXPECT_DEATH(WriteByte(p + 20, 0), Poisoned);
    EXPECT_DEATH(WriteByte(p + 100, 0), Poisoned);
    HeapRelease(p);
}

TEST_F(PoisonedHeapTest, TheHeapsOwnWordsAreNotTheCallers) {
    // The newest region: its link word and its end marker.
    Address region = RegionChain;
    EXPECT_DEATH(ReadByte(reinterpret_cast<void*>(region)), Poisoned);
    EXPECT_DEATH(ReadByte(reinterpret_cast<void*>(region + 4 + BlockArea)), Poisoned);
    // A large block's link and header word.
    char* large = static_cast<char*>(HeapAllocate(LargeThreshold));
    EXPECT_DEATH(ReadByte(large - 4), Poisoned);
    EXPECT_DEATH(ReadByte(large - 8), Poisoned);
    HeapRelease(large);
    // The header of a block whose bytes start an 8-byte granule of the
    // sanitizer's shadow (a header that shares its granule with the caller's
    // first bytes cannot be told apart from them).
    void* blocks[4];
    char* aligned = nullptr;
    for (void*& b : blocks) {
        b = HeapAllocate(16); // blocks of 20 bytes: every other one starts a granule
        if (aligned == nullptr && reinterpret_cast<Address>(b) % 8 == 0) {
            aligned = static_cast<char*>(b);
        }
    }
    ASSERT_NE(aligned, nullptr);
    EXPECT_DEATH(ReadByte(aligned - 4), Poisoned);
    for (void* b : blocks) {
        HeapRelease(b);
    }
}

} // namespace
