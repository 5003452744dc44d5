// LocalAlloc: fixed blocks of exactly the size asked for; a freed region is
// handed out again.
#include "platform/testing/failure_switch.h"
#include "tests/platform/platform_test_support.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(LocalMemory, BlocksHaveExactlyTheSizeAskedFor) {
    for (SIZE_T size : {0u, 1u, 7u, 8u, 4095u, 65536u, 1000001u}) {
        HLOCAL block = LocalAlloc(LMEM_FIXED, size);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(LocalSize(block), size);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u) << "8-byte aligned";
        memset(block, 0xAB, size); // all of it is usable
        EXPECT_EQ(LocalFree(block), nullptr);
    }
}

TEST(LocalMemory, ZeroInitGivesZeroedBytes) {
    // Dirty some memory first, so a reused block would show.
    LocalFree(memset(LocalAlloc(LMEM_FIXED, 4096), 0xFF, 4096));
    unsigned char* block = static_cast<unsigned char*>(LocalAlloc(LPTR, 4096));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 4096; ++i) {
        ASSERT_EQ(block[i], 0) << i;
    }
    LocalFree(block);
}

TEST(LocalMemory, SizesThatWouldWrapAreRefused) {
    for (SIZE_T size : {SIZE_T(-1), SIZE_T(-9), SIZE_T(-16)}) {
        SetLastError(0);
        EXPECT_EQ(LocalAlloc(LMEM_FIXED, size), nullptr) << size;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    }
}

TEST(LocalMemory, BlocksHeldAreCounted) {
    long before = LocalBlocksHeld();
    HLOCAL a = LocalAlloc(LMEM_FIXED, 10);
    HLOCAL b = LocalAlloc(LPTR, 10);
    EXPECT_EQ(LocalBlocksHeld(), before + 2);
    LocalFree(a);
    LocalFree(a); // refused, not counted
    EXPECT_EQ(LocalBlocksHeld(), before + 1);
    LocalFree(b);
    EXPECT_EQ(LocalBlocksHeld(), before);
}

TEST(LocalMemory, OnlyFixedMemoryIsOffered) {
    EXPECT_EQ(LocalAlloc(0x0002 /* LMEM_MOVEABLE */, 16), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The heap hands a region back the moment it is wholly free and soon asks
// for one again: the layer gives the same memory without a new mapping, and
// cleared when zeroed memory is asked for.
TEST(LocalMemory, AFreedRegionIsHandedOutAgain) {
    HLOCAL first = LocalAlloc(LMEM_FIXED, 65536 + 4);
    ASSERT_NE(first, nullptr);
    memset(first, 0xEE, 65536 + 4);
    LocalFree(first);
    unsigned char* again = static_cast<unsigned char*>(LocalAlloc(LPTR, 65536 + 4));
    EXPECT_EQ(again, first);
    ASSERT_NE(again, nullptr);
    for (unsigned i = 0; i < 65536 + 4; ++i) {
        ASSERT_EQ(again[i], 0) << i;
    }
    LocalFree(again);
}

} // namespace
