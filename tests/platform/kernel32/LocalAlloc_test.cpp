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
    HLOCAL b = LocalAlloc(LMEM_FIXED, 10);
    EXPECT_EQ(LocalBlocksHeld(), before + 2);
    LocalFree(a);
    LocalFree(a); // refused, not counted
    EXPECT_EQ(LocalBlocksHeld(), before + 1);
    LocalFree(b);
    EXPECT_EQ(LocalBlocksHeld(), before);
}

// The heap hands a region back the moment it is wholly free and soon asks
// for one again: the layer gives the same memory without a new mapping.
TEST(LocalMemory, AFreedRegionIsHandedOutAgain) {
    HLOCAL first = LocalAlloc(LMEM_FIXED, 65536 + 4);
    ASSERT_NE(first, nullptr);
    memset(first, 0xEE, 65536 + 4);
    LocalFree(first);
    unsigned char* again = static_cast<unsigned char*>(LocalAlloc(LMEM_FIXED, 65536 + 4));
    EXPECT_EQ(again, first);
    ASSERT_NE(again, nullptr);
    memset(again, 0x11, 65536 + 4); // all of it is usable
    LocalFree(again);
}

// Any flag but LMEM_FIXED (0) is refused as a bad parameter, zeroed memory
// included: no program asks for it.
TEST(LocalAlloc, OnlyFixedMemoryIsOffered) {
    for (UINT flags : {0x0002u /* LMEM_MOVEABLE */, 0x0040u /* LMEM_ZEROINIT */, 0x0042u /* LHND */,
                       0x0040u | LMEM_FIXED /* LPTR */}) {
        SetLastError(0);
        EXPECT_EQ(LocalAlloc(flags, 16), nullptr) << flags;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << flags;
    }
    HLOCAL block = LocalAlloc(LMEM_FIXED, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(LocalFree(block), nullptr);
}

} // namespace
