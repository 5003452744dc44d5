// GetFileSize gives the size, without a high part, as the text files ask.
#include "tests/helpers/files.h"
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(GetFileSize, GivesTheSize) {
    ScratchDirectory scratch;
    WriteWholeFile(scratch / "f.txt", "0123456789");
    HANDLE file = Open(scratch / "f.txt", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(file, nullptr), 10u);
    CloseHandle(file);
}

// A size asked for with a high part is a bad parameter: no program asks so.
TEST(GetFileSize, AHighPartIsABadParameter) {
    ScratchDirectory scratch;
    HANDLE file = Open(scratch / "f.txt", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD high = 99;
    SetLastError(0);
    EXPECT_EQ(GetFileSize(file, &high), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(high, 99u);
    CloseHandle(file);
}

// A size that its low part alone does not carry (sparse files: no disk is
// used) is refused: its low part would send an append into the middle of
// the file, and 4 GiB - 1 would pass for a failure with no error at all.
TEST(GetFileSize, ASizeBeyondTheLowPartIsRefused) {
    for (long long size : {0xFFFFFFFFLL, 0x100000005LL}) {
        ScratchDirectory scratch;
        HANDLE file = Open(scratch / "f.txt", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        ASSERT_EQ(ftruncate64(DescriptorOfHandle(file), size), 0);
        SetLastError(0);
        EXPECT_EQ(GetFileSize(file, nullptr), INVALID_FILE_SIZE) << size;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_TOO_LARGE)) << size;
        // Nor can the pointer be reported there.
        EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER) << size;
        CloseHandle(file);
    }
}

} // namespace
