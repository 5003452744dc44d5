// LocalAlloc: fixed memory only, as the programs ask for it.
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>

namespace {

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
