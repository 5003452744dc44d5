// The layer's table of live blocks: every block sits 16 bytes past a page
// boundary, the table holds many of them at once, and churn reuses its slots.
#include "platform/testing/failure_switch.h"
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Many live blocks of page-aligned mappings: each is found with its own
// size, and what lies beside one (its page's start, inside it, the next
// page's start, a freed one) is refused.
TEST(LiveBlocks, ManyPageAlignedBlocksAreFoundAndTheirNeighboursRefused) {
    constexpr unsigned Count = 5000;
    std::vector<HLOCAL> blocks;
    for (unsigned i = 0; i < Count; ++i) {
        blocks.push_back(LocalAlloc(LMEM_FIXED, i % 61));
        ASSERT_NE(blocks.back(), nullptr) << i;
        ASSERT_EQ(reinterpret_cast<uintptr_t>(blocks.back()) % 4096, 16u) << i;
    }
    for (unsigned i = 0; i < Count; ++i) {
        ASSERT_EQ(LocalSize(blocks[i]), i % 61) << i;
        char* at = static_cast<char*>(blocks[i]);
        for (char* near : {at - 16, at + 8, at + 4080}) {
            SetLastError(0);
            EXPECT_EQ(LocalSize(near), 0u) << i;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << i;
        }
    }
    // Every other one freed, then the rest: the survivors stay found.
    for (unsigned i = 0; i < Count; i += 2) {
        ASSERT_EQ(LocalFree(blocks[i]), nullptr) << i;
    }
    for (unsigned i = 0; i < Count; ++i) {
        if (i % 2 == 0) {
            EXPECT_EQ(LocalFree(blocks[i]), blocks[i]) << "freed twice: " << i;
        } else {
            ASSERT_EQ(LocalSize(blocks[i]), i % 61) << i;
            ASSERT_EQ(LocalFree(blocks[i]), nullptr) << i;
        }
    }
}

// Blocks taken and given back in many cycles reuse the table's slots: after
// the first cycle the table is never mapped anew.
TEST(LiveBlocks, ChurnDoesNotRemapTheTable) {
    constexpr unsigned Live = 100;
    constexpr unsigned Cycles = 300;
    HLOCAL blocks[Live];
    SIZE_T slotsAfterFirst = 0;
    for (unsigned cycle = 0; cycle < Cycles; ++cycle) {
        for (unsigned i = 0; i < Live; ++i) {
            blocks[i] = LocalAlloc(LMEM_FIXED, 16 + i);
            ASSERT_NE(blocks[i], nullptr);
        }
        for (unsigned i = 0; i < Live; ++i) {
            // Freed in an order unlike their allocation, so a slot freed in
            // the middle of a run of collisions is reused too.
            HLOCAL block = blocks[(i * 37) % Live];
            ASSERT_EQ(LocalSize(block), 16 + (i * 37) % Live);
            ASSERT_EQ(LocalFree(block), nullptr);
        }
        if (cycle == 0) {
            slotsAfterFirst = LiveTableSlots();
        }
    }
    EXPECT_EQ(LiveTableSlots(), slotsAfterFirst);
}

} // namespace

// The heap hands its regions back the moment they are wholly free and takes
// them again soon after: freed mappings are kept and handed out again, so a
// heap of many regions emptied and filled again gets its own memory back,
// still holding what was written there, and maps nothing anew.
TEST(LiveBlocks, FreedMappingsOfAManyRegionHeapAreHandedOutAgain) {
    constexpr unsigned Regions = 40; // a heap of some 2.6 MB
    constexpr SIZE_T RegionBytes = 0x10000;
    for (unsigned round = 0; round < 3; ++round) {
        std::vector<unsigned char*> regions;
        unsigned reused = 0;
        for (unsigned i = 0; i < Regions; ++i) {
            auto* region = static_cast<unsigned char*>(LocalAlloc(LMEM_FIXED, RegionBytes));
            ASSERT_NE(region, nullptr) << i;
            reused += region[RegionBytes - 1] == 0xA5;
            region[RegionBytes - 1] = 0xA5;
            regions.push_back(region);
        }
        if (round > 0) {
            EXPECT_EQ(reused, Regions) << "round " << round;
        }
        for (unsigned char* region : regions) {
            ASSERT_EQ(LocalFree(region), nullptr);
        }
    }
}
