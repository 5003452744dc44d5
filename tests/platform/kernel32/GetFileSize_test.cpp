// GetFileSize gives the size's low and high parts.
#include "tests/helpers/files.h"
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(GetFileSize, GivesLowAndHighParts) {
    ScratchDirectory scratch;
    HANDLE file = Open(scratch / "f.txt", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(file, &high), 0u);
    EXPECT_EQ(high, 0u);
    // Past 4 GiB (sparse: no disk is used).
    LONG distanceHigh = 1;
    ASSERT_EQ(SetFilePointer(file, 5, &distanceHigh, FILE_BEGIN), 5u);
    ASSERT_EQ(SetEndOfFile(file), 1);
    EXPECT_EQ(GetFileSize(file, &high), 5u);
    EXPECT_EQ(high, 1u);
    // The pointer cannot be reported there without its high part.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    CloseHandle(file);
}

} // namespace
