// SetEndOfFile cuts the file at its pointer.
#include "tests/helpers/files.h"
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Cuts a file at its pointer, writes on from there, and checks that a read-only handle cannot cut
// it.
TEST(SetEndOfFile, CutsTheFileAtThePointer) {
    ScratchDirectory scratch;
    std::string path = scratch / "f.txt";
    // The literal is split because "\x1ad" would be read as one longer hex escape.
    WriteWholeFile(path, "keep\x1a"
                         "drop");
    HANDLE file = Open(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The file has nine bytes, so five back from the end is position 4, just after "keep".
    ASSERT_EQ(SetFilePointer(file, -5, nullptr, FILE_END), 4u);
    EXPECT_EQ(SetEndOfFile(file), 1);
    EXPECT_EQ(GetFileSize(file, nullptr), 4u);
    EXPECT_EQ(Write(file, "+more"), 1);
    CloseHandle(file);
    EXPECT_EQ(Content(path), "keep+more");

    HANDLE reader = Open(path, GENERIC_READ, OPEN_EXISTING);
    EXPECT_EQ(SetEndOfFile(reader), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(reader);
    EXPECT_EQ(Content(path), "keep+more");
}

} // namespace
