// CloseHandle closes a handle once.
#include "tests/helpers/files.h"
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>

namespace {

// Creates a file in a scratch folder, closes its handle twice and expects the second call to
// return 0 with ERROR_INVALID_HANDLE as the last error.
TEST(CreateFile, AHandleIsClosedOnce) {
    ScratchDirectory scratch;
    HANDLE file = Open(scratch / "f.txt", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(CloseHandle(file), 1);
    EXPECT_EQ(CloseHandle(file), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

} // namespace
