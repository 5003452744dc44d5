// CreateFileA: the dispositions, the new file's mode, handles closed on exec,
// and the Win32 codes of the openings users see fail.
#include "tests/helpers/files.h"
#include "tests/platform/platform_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Drives Open through tables and loops of dispositions, access rights and file states, then
// compares the handle, the last error and what is left on disk. Rows that may change a file get a
// fresh ScratchDirectory, while the table of failures shares one, since its openings must leave
// the files alone. Where a code is compared after an opening that may succeed or fail,
// SetLastError(0) comes first, so that a code left by an earlier call cannot pass for the new one.
// Content is read by path rather than through the handle, with "<missing>" standing for no file.
struct Disposition {
    DWORD disposition;
    // Whether a file holding "old-content" is there before the opening.
    bool exists;
    bool opens;
    std::string contentAfter; // after writing "new"
    // Compared after successful openings too: CREATE_ALWAYS over an existing file returns a handle
    // and still leaves ERROR_ALREADY_EXISTS.
    DWORD errorAfterOpen;
};

TEST(CreateFile, DispositionsCreateKeepOrEmptyTheFile) {
    // The text left behind tells emptying from keeping: "new" written over the first three bytes
    // of "old-content" gives "new-content", while a file emptied first holds just "new".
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
        // Read before Write and CloseHandle, which could leave a code of their own.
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
    // The umask belongs to the whole process, so it is put back right after the opening, before an
    // assertion can leave the test early.
    mode_t old = umask(027);
    HANDLE file = Open(scratch / "f.txt", GENERIC_WRITE, CREATE_ALWAYS);
    umask(old);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    struct stat st;
    ASSERT_EQ(stat((scratch / "f.txt").c_str(), &st), 0);
    // 0777 drops the file type bits from st_mode. A mode of 0666 under umask 027 loses the group's
    // write bit and all bits for others, which gives 0640.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(CreateFile, HandlesAreNotInheritedByChildPrograms) {
    ScratchDirectory scratch;
    HANDLE file = Open(scratch / "f.txt", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    int fd = DescriptorOfHandle(file);
    // The flag on the descriptor is checked instead of starting a child: the kernel closes a
    // descriptor marked FD_CLOEXEC at exec.
    EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    CloseHandle(file);
}

struct OpenFailure {
    // Printed with a failed expectation to tell which row it was.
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

    // A missing last part of the path gives ERROR_FILE_NOT_FOUND, but a missing folder, or a file
    // used as one, gives ERROR_PATH_NOT_FOUND. CREATE_ALWAYS is refused on a read-only file even
    // for GENERIC_READ, because it would empty the file. The name of 300 letters is over the 255
    // bytes that Linux allows for one part of a path.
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
    // The unknown disposition has to be refused before a file is created for it.
    EXPECT_FALSE(FileExists(scratch / "x.txt"));
}

TEST(ErrorCodes, AReadOnlyFileStillOpensForReading) {
    ScratchDirectory scratch;
    WriteWholeFile(scratch / "r.txt", "text");
    chmod((scratch / "r.txt").c_str(), 0444);
    HANDLE file = Open(scratch / "r.txt", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Ten bytes are asked for and the file has four, so the read ends at the end of the file.
    EXPECT_EQ(Read(file, 10), "text");
    EXPECT_EQ(CloseHandle(file), 1);
}

// Neither an existing file nor a missing one is touched.
TEST(CreateFileA, DispositionsNoProgramPassesAreRefused) {
    // The values on either side of the two accepted ones, CREATE_ALWAYS (2) and OPEN_EXISTING (3).
    for (DWORD disposition :
         {0u, 1u /* CREATE_NEW */, 4u /* OPEN_ALWAYS */, 5u /* TRUNCATE_EXISTING */, 6u}) {
        // Both states are needed: creating by mistake shows only when the file is missing,
        // emptying by mistake only when it exists.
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
                // Comes after the content is written, since a 0444 file would refuse its owner the
                // write unless that is root.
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
            // Nothing has been written yet, so a size of 0 shows that the opening itself emptied
            // the file.
            EXPECT_EQ(GetFileSize(file, nullptr), 0u);
            EXPECT_EQ(GetFileType(file), static_cast<DWORD>(FILE_TYPE_DISK));
            // The file's own mode allows writing here; it is the access asked for at the opening
            // that makes Write fail.
            if ((access & GENERIC_WRITE) == 0) {
                EXPECT_FALSE(Write(file, "x")) << "a handle for reading writes nothing";
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
            }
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
    // The target is relative, so it names target.txt beside the link, which does not exist until
    // the opening creates it.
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
    // A regular file opened the same way reports FILE_TYPE_DISK.
    EXPECT_EQ(GetFileType(null), static_cast<DWORD>(FILE_TYPE_CHAR));
    EXPECT_TRUE(Write(null, "gone"));
    EXPECT_TRUE(CloseHandle(null));
}

// A link to a missing file, or a chain of them, creates the file at the
// chain's end, relative to the folder of the link that names it; the links
// stay. A loop, or a target in a missing folder, creates nothing.
TEST(CreateFileA, ALinkToAMissingFileCreatesTheFileItNames) {
    // In "a chain", a leads to sub/b, whose target c.txt counts from sub, so sub/c.txt is created
    // and not c.txt at the top. In "a link up and down", ../other/t.txt counts from sub as well
    // and ends at other/t.txt.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // name, target
        const char* opened;
        const char* created; // nullptr: the open fails
    } rows[] = {
        {"one link", {{"l", "t.txt"}}, "l", "t.txt"},
        {"a link in a folder", {{"sub/l", "t.txt"}}, "sub/l", "sub/t.txt"},
        {"a link up and down", {{"sub/l", "../other/t.txt"}}, "sub/l", "other/t.txt"},
        {"a chain", {{"a", "sub/b"}, {"sub/b", "c.txt"}}, "a", "sub/c.txt"},
        {"an absolute target", {{"l", "@/t.txt"}}, "l", "t.txt"},
        {"a loop", {{"x", "y"}, {"y", "x"}}, "x", nullptr},
        {"a missing folder", {{"l", "none/t.txt"}}, "l", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDirectory scratch;
        ASSERT_EQ(mkdir((scratch / "sub").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((scratch / "other").c_str(), 0755), 0);
        for (const auto& [name, target] : row.links) {
            // A leading @ stands for the scratch folder, whose path is known only at run time:
            // "@/t.txt" becomes that path followed by "/t.txt".
            std::string to = target[0] == '@' ? scratch.path() + target.substr(1) : target;
            ASSERT_EQ(symlink(to.c_str(), (scratch / name).c_str()), 0);
        }
        SetLastError(0);
        HANDLE file = Open(scratch / row.opened, GENERIC_WRITE, CREATE_ALWAYS);
        if (row.created == nullptr) {
            EXPECT_EQ(file, INVALID_HANDLE_VALUE);
            // The missing folder must not be made on the way to the target.
            EXPECT_FALSE(FileExists(scratch / "none"));
        } else {
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS))
                << "the link was there";
            EXPECT_TRUE(Write(file, "through"));
            EXPECT_TRUE(CloseHandle(file));
            // Read at the expected path itself, not through the link, so a file created in another
            // folder would fail here.
            EXPECT_EQ(Content(scratch / row.created), "through");
        }
        for (const auto& link : row.links) {
            struct stat st;
            // lstat looks at the link itself where stat would follow it, so a link replaced by a
            // regular file is noticed.
            EXPECT_EQ(lstat((scratch / link.first).c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << link.first;
        }
    }
}

} // namespace
