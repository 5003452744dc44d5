// CreateFileA: the dispositions, the new file's mode, handles closed on exec,
// and the Win32 codes of the openings users see fail.
#include "tests/helpers/files.h"
#include "tests/platform/platform_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

struct Disposition {
    DWORD disposition;
    bool exists;
    bool opens;
    std::string contentAfter; // after writing "new"
    DWORD errorAfterOpen;
};

TEST(CreateFile, DispositionsCreateKeepOrEmptyTheFile) {
    const Disposition cases[] = {
        {CREATE_ALWAYS, false, true, "new", ERROR_SUCCESS},
        {CREATE_ALWAYS, true, true, "new", ERROR_ALREADY_EXISTS},
        {OPEN_EXISTING, false, false, "<missing>", ERROR_FILE_NOT_FOUND},
        {OPEN_EXISTING, true, true, "new-content", 0},
    };
    for (const Disposition& c : cases) {
        ScratchDirectory scratch;
        std::string path = scratch / "f.txt";
        if (c.exists) {
            WriteWholeFile(path, "old-content");
        }
        SetLastError(0);
        HANDLE file = Open(path, GENERIC_WRITE, c.disposition);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.disposition << " " << c.exists;
        EXPECT_EQ(GetLastError(), c.errorAfterOpen) << c.disposition << " " << c.exists;
        if (file != INVALID_HANDLE_VALUE) {
            EXPECT_EQ(Write(file, "new"), 1);
            EXPECT_EQ(CloseHandle(file), 1);
        }
        EXPECT_EQ(Content(path), c.contentAfter) << c.disposition << " " << c.exists;
    }
}

TEST(CreateFile, NewFilesFollowTheUmask) {
    ScratchDirectory scratch;
    mode_t old = umask(027);
    HANDLE file = Open(scratch / "f.txt", GENERIC_WRITE, CREATE_ALWAYS);
    umask(old);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    struct stat st;
    ASSERT_EQ(stat((scratch / "f.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(CreateFile, HandlesAreNotInheritedByChildPrograms) {
    ScratchDirectory scratch;
    HANDLE file = Open(scratch / "f.txt", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    int fd = DescriptorOfHandle(file);
    EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    CloseHandle(file);
}

struct OpenFailure {
    const char* situation;
    std::string name;
    DWORD access;
    DWORD disposition;
    DWORD error;
};

TEST(ErrorCodes, CreateFileFailuresCarryWindowsCodes) {
    ScratchDirectory scratch;
    WriteWholeFile(scratch / "existing.txt", "data");
    WriteWholeFile(scratch / "read-only.txt", "keep");
    chmod((scratch / "read-only.txt").c_str(), 0444);
    mkdir((scratch / "folder").c_str(), 0755);

    const OpenFailure cases[] = {
        {"missing file", scratch / "absent.txt", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {"missing folder, read", scratch / "no/such.txt", GENERIC_READ, OPEN_EXISTING,
         ERROR_PATH_NOT_FOUND},
        {"missing folder, create", scratch / "no/such.txt", GENERIC_WRITE, CREATE_ALWAYS,
         ERROR_PATH_NOT_FOUND},
        {"a file as folder", scratch / "existing.txt/x", GENERIC_WRITE, CREATE_ALWAYS,
         ERROR_PATH_NOT_FOUND},
        {"folder as output", scratch / "folder", GENERIC_WRITE, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {"folder as input", scratch / "folder", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"read-only file as output", scratch / "read-only.txt", GENERIC_WRITE, CREATE_ALWAYS,
         ERROR_ACCESS_DENIED},
        {"read-only file for append", scratch / "read-only.txt", GENERIC_READ | GENERIC_WRITE,
         OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"read-only file truncated for reading", scratch / "read-only.txt", GENERIC_READ,
         CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {"name too long", scratch / std::string(300, 'n'), GENERIC_WRITE, CREATE_ALWAYS,
         ERROR_FILENAME_EXCED_RANGE},
        {"empty name", "", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {"unknown disposition", scratch / "x.txt", GENERIC_WRITE, 9, ERROR_INVALID_PARAMETER},
    };
    for (const OpenFailure& c : cases) {
        SetLastError(0);
        EXPECT_EQ(Open(c.name, c.access, c.disposition), INVALID_HANDLE_VALUE) << c.situation;
        EXPECT_EQ(GetLastError(), c.error) << c.situation;
    }
    std::string content;
    ASSERT_TRUE(ReadWholeFile(scratch / "read-only.txt", &content));
    EXPECT_EQ(content, "keep") << "a refused read-only file keeps its content";
    EXPECT_FALSE(FileExists(scratch / "x.txt"));
}

TEST(ErrorCodes, AReadOnlyFileStillOpensForReading) {
    ScratchDirectory scratch;
    WriteWholeFile(scratch / "r.txt", "text");
    chmod((scratch / "r.txt").c_str(), 0444);
    HANDLE file = Open(scratch / "r.txt", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Read(file, 10), "text");
    EXPECT_EQ(CloseHandle(file), 1);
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
