// LocalAlloc: fixed blocks of exactly the size asked for; the heap's region
// comes from the layer's static block while it is free; a freed region is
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

// The program's image as loaded, its zeroed data included: the static block
// lies there, a mapped block never does.
extern "C" char __executable_start[];
extern "C" char _end[];
bool InTheImage(HLOCAL block) {
    char* at = static_cast<char*>(block);
    return at >= __executable_start && at < _end;
}

// A block of the heap's region size (64 KiB) needs no mapping while the
// static block is free: it is handed out, usable whole, refused once freed
// and handed out again; a second one while it is taken, one larger than it
// and one that would take fewer pages of a mapping of its own get mappings.
TEST(LocalMemory, TheHeapsRegionComesFromTheStaticBlockWhileItIsFree) {
    constexpr SIZE_T Region = 0x10000;
    long before = LocalBlocksHeld();
    HLOCAL first = LocalAlloc(LMEM_FIXED, Region);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(InTheImage(first)) << "the static block";
    EXPECT_EQ(LocalSize(first), Region);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    memset(first, 0x5A, Region); // all of it is usable
    EXPECT_EQ(LocalBlocksHeld(), before + 1);

    struct Case {
        SIZE_T size;
        const char* why;
    };
    const Case mapped[] = {{Region, "a second region while the static block is taken"},
                           {Region + 1, "larger than the static block"}};
    for (const Case& c : mapped) {
        HLOCAL block = LocalAlloc(LMEM_FIXED, c.size);
        ASSERT_NE(block, nullptr) << c.why;
        EXPECT_FALSE(InTheImage(block)) << c.why;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4096, 16u) << c.why;
        EXPECT_EQ(LocalSize(block), c.size) << c.why;
        memset(block, 0xA5, c.size);
        EXPECT_EQ(LocalFree(block), nullptr) << c.why;
    }
    EXPECT_EQ(static_cast<unsigned char*>(first)[Region - 1], 0x5A) << "untouched by the others";

    ASSERT_EQ(LocalFree(first), nullptr);
    EXPECT_EQ(LocalBlocksHeld(), before);
    SetLastError(0);
    EXPECT_EQ(LocalFree(first), first) << "freed twice";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(LocalSize(first), 0u);

    HLOCAL smaller = LocalAlloc(LMEM_FIXED, 0xFFF0); // sixteen pages with the header
    ASSERT_NE(smaller, nullptr);
    EXPECT_FALSE(InTheImage(smaller)) << "a block of fewer pages";
    HLOCAL again = LocalAlloc(LMEM_FIXED, 0xFFF1); // seventeen, as the region
    EXPECT_EQ(again, first) << "freed, the static block is handed out again";
    EXPECT_EQ(LocalSize(again), 0xFFF1u);
    EXPECT_EQ(LocalFree(again), nullptr);
    EXPECT_EQ(LocalFree(smaller), nullptr);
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
