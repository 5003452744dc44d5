// The Win32 error codes the platform reports for the situations users meet.
#include "helpers/files.h"
#include "platform_test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// Drives opens, writes, closes and size queries into failure, and checks both the value returned
// and the code GetLastError then gives. The refused opens are rows of a table that one loop runs
// over a scratch folder prepared beforehand. The other tests take a read-only file that still
// opens, a device without room, and handle values that stand for nothing open. The last-error code
// outlives the call that set it, so the loops reset it before each call they judge.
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
    // The content has to go in first: with mode 0444 an ordinary user can no longer open the file
    // for writing.
    chmod((scratch / "read-only.txt").c_str(), 0444);
    mkdir((scratch / "folder").c_str(), 0755);

    // An absent last part of the path gives ERROR_FILE_NOT_FOUND, an absent or non-folder parent
    // ERROR_PATH_NOT_FOUND. The disposition 9 lies outside the Win32 values 1 to 5.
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
        // Neighbouring rows expect the same code, so a stale one could pass for this row's result.
        SetLastError(0);
        EXPECT_EQ(Open(c.name, c.access, c.disposition), INVALID_HANDLE_VALUE) << c.situation;
        EXPECT_EQ(GetLastError(), c.error) << c.situation;
    }
    std::string content;
    ASSERT_TRUE(ReadWholeFile(scratch / "read-only.txt", &content));
    EXPECT_EQ(content, "keep") << "a refused read-only file keeps its content";
    // The row with the unknown disposition names this file: the refusal must come before anything
    // is created.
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

TEST(ErrorCodes, AFullDeviceFailsTheWriteWithDiskFull) {
    // Linux opens this device like any other, but every write to it fails for lack of space.
    HANDLE full = Open("/dev/full", GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(full, INVALID_HANDLE_VALUE);
    // Starts at a value no three-byte write can report, so the 0 below shows that the failing call
    // stored its count.
    DWORD written = 99;
    EXPECT_EQ(WriteFile(full, "abc", 3, &written, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(written, 0u);
    CloseHandle(full);
}

TEST(ErrorCodes, BadHandlesAreInvalidHandles) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    close(fds[1]);
    // A descriptor's handle is (descriptor + 1) * 4, so descriptor 3 is 16 and null stands for
    // none. The value 6 in the list below is no multiple of 4 and so matches no descriptor.
    HANDLE closed = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(fds[0] + 1) * 4);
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
