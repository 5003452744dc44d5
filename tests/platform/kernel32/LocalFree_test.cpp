// LocalFree and LocalSize refuse what is not a live block.
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(LocalMemory, WhatIsNotALiveBlockIsRefused) {
    alignas(16) static char notABlock[64];
    HLOCAL block = LocalAlloc(LMEM_FIXED, 32);
    ASSERT_EQ(LocalFree(block), nullptr);
    for (HLOCAL bad : {static_cast<HLOCAL>(notABlock + 16), block}) {
        SetLastError(0);
        EXPECT_EQ(LocalFree(bad), bad);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_EQ(LocalSize(bad), 0u);
    }
    EXPECT_EQ(LocalFree(nullptr), nullptr);
}

// A block this large comes from its own mapping, which goes back to the
// system when it is freed: the refusal must not read the freed block.
TEST(LocalMemory, SecondFreeOfALargeBlockIsRefused) {
    HLOCAL block = LocalAlloc(LMEM_FIXED, 4 << 20);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(LocalFree(block), nullptr);
    SetLastError(0);
    EXPECT_EQ(LocalFree(block), block);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(LocalSize(block), 0u);
}

// Many live blocks at once, freed in an order unlike their allocation: each
// keeps its own size until freed, and a freed one is refused afterwards.
TEST(LocalMemory, ManyBlocksKeepTheirSizesUntilFreed) {
    constexpr unsigned Count = 3000;
    std::vector<HLOCAL> blocks;
    for (unsigned i = 0; i < Count; ++i) {
        blocks.push_back(LocalAlloc(LMEM_FIXED, i % 97));
        ASSERT_NE(blocks.back(), nullptr) << i;
    }
    for (unsigned step = 0; step < Count; ++step) {
        unsigned i = (step * 7919) % Count; // every index once
        ASSERT_EQ(LocalSize(blocks[i]), i % 97) << i;
        ASSERT_EQ(LocalFree(blocks[i]), nullptr) << i;
        SetLastError(0);
        EXPECT_EQ(LocalFree(blocks[i]), blocks[i]) << "freed twice: " << i;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

} // namespace
