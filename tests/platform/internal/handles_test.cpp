// A handle that names no open file is refused by every function that takes one.
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(ErrorCodes, BadHandlesAreInvalidHandles) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    close(fds[1]);
    HANDLE closed = HandleOfDescriptor(fds[0]);
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE, closed,
                       reinterpret_cast<HANDLE>(static_cast<uintptr_t>(6))}) {
        SetLastError(0);
        EXPECT_EQ(Write(bad, "x"), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        SetLastError(0);
        EXPECT_EQ(CloseHandle(bad), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        SetLastError(0);
        EXPECT_EQ(GetFileSize(bad, nullptr), INVALID_FILE_SIZE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    EXPECT_EQ(GetStdHandle(7), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

} // namespace
