// CreateFileA: the two dispositions the programs pass, and every other one
// refused as a bad parameter.
#include "helpers/files.h"
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Content(const std::string& path) {
    std::string content;
    return ReadWholeFile(path, &content) ? content : "<missing>";
}

// Neither an existing file nor a missing one is touched.
TEST(CreateFileA, DispositionsNoProgramPassesAreRefused) {
    for (DWORD disposition :
         {0u, 1u /* CREATE_NEW */, 4u /* OPEN_ALWAYS */, 5u /* TRUNCATE_EXISTING */, 6u}) {
        for (bool exists : {false, true}) {
            ScratchDirectory scratch;
            std::string path = scratch / "f.txt";
            if (exists) {
                WriteWholeFile(path, "old-content");
            }
            SetLastError(0);
            EXPECT_EQ(Open(path, GENERIC_WRITE, disposition), INVALID_HANDLE_VALUE) << disposition;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << disposition;
            EXPECT_EQ(Content(path), exists ? "old-content" : "<missing>") << disposition;
        }
    }
}

// Replacing: a file of any content is emptied for every access asked, and a
// read-only one is refused with its content kept (also for root, who could
// write it).
TEST(CreateFileA, ReplacingEmptiesTheFileOrRefusesAReadOnlyOne) {
    for (DWORD access : {static_cast<DWORD>(GENERIC_WRITE), static_cast<DWORD>(GENERIC_READ),
                         static_cast<DWORD>(GENERIC_READ | GENERIC_WRITE)}) {
        for (bool readOnly : {false, true}) {
            SCOPED_TRACE(std::to_string(access) + (readOnly ? " read-only" : " writable"));
            ScratchDirectory scratch;
            std::string path = scratch / "f.txt";
            WriteWholeFile(path, "old-content");
            if (readOnly) {
                chmod(path.c_str(), 0444);
            }
            SetLastError(0);
            HANDLE file = Open(path, access, CREATE_ALWAYS);
            if (readOnly) {
                EXPECT_EQ(file, INVALID_HANDLE_VALUE);
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
                EXPECT_EQ(Content(path), "old-content");
                continue;
            }
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
            EXPECT_EQ(GetFileSize(file, nullptr), 0u);
            EXPECT_EQ(GetFileType(file), static_cast<DWORD>(FILE_TYPE_DISK));
            EXPECT_TRUE(CloseHandle(file));
            EXPECT_EQ(Content(path), "");
        }
    }
}

// What stands at the name decides, not what the name says: a folder is
// refused, a device opens as a character device and keeps working, a link
// to a missing file creates that file.
TEST(CreateFileA, ReplacingAFolderADeviceOrALink) {
    ScratchDirectory scratch;
    ASSERT_EQ(symlink("target.txt", (scratch / "link.txt").c_str()), 0);
    HANDLE linked = Open(scratch / "link.txt", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(linked, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(Write(linked, "through"));
    EXPECT_TRUE(CloseHandle(linked));
    EXPECT_EQ(Content(scratch / "target.txt"), "through");
    ASSERT_EQ(mkdir((scratch / "folder").c_str(), 0755), 0);
    SetLastError(0);
    EXPECT_EQ(Open(scratch / "folder", GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    HANDLE null = Open("/dev/null", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(null, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(null), static_cast<DWORD>(FILE_TYPE_CHAR));
    EXPECT_TRUE(Write(null, "gone"));
    EXPECT_TRUE(CloseHandle(null));
}

} // namespace
