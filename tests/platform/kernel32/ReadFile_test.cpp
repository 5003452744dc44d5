// ReadFile reads up to the count, and nothing at the end.
#include "tests/helpers/files.h"
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>

namespace {

// Reads a ten-byte file through one handle in successive calls, each going on where the last
// stopped, then checks that the read-only handle refuses a write.
TEST(ReadFile, ReadsUpToTheCountAndZeroAtTheEnd) {
    ScratchDirectory scratch;
    WriteWholeFile(scratch / "f.txt", "0123456789");
    HANDLE file = Open(scratch / "f.txt", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Read(file, 4), "0123");
    // Asking for 100 with six bytes left gives those six.
    EXPECT_EQ(Read(file, 100), "456789");
    EXPECT_EQ(Read(file, 100), "") << "the end of a file is a success with no bytes";
    EXPECT_EQ(Write(file, "x"), 0) << "a handle opened for reading only";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(file);
}

} // namespace
