// GetFileType tells character devices, disk files and pipes apart.
#include "tests/helpers/files.h"
#include "tests/platform/platform_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Checks the type GetFileType reports for a handle against what the handle really refers to. The
// first test opens Linux descriptors, turns each into a handle with HandleOfDescriptor and
// compares the answers; a folder counts as disk and a socket as a pipe. The others cover handles
// that refer to nothing and a device opened through Open.
TEST(GetFileType, NamesTheKindOfEachHandle) {
    ScratchDirectory scratch;
    WriteWholeFile(scratch / "f.txt", "x");
    int pipeEnds[2], socketEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, socketEnds), 0);
    struct Kind {
        const char* what;
        int fd;
        DWORD type;
    };
    // The loop closes the descriptors listed here; the opposite ends, pipeEnds[0] and
    // socketEnds[1], stay open until after it.
    const Kind kinds[] = {
        {"file", open((scratch / "f.txt").c_str(), O_RDONLY), FILE_TYPE_DISK},
        {"folder", open(scratch.path().c_str(), O_RDONLY), FILE_TYPE_DISK},
        {"/dev/null", open("/dev/null", O_WRONLY), FILE_TYPE_CHAR},
        {"terminal", open("/dev/ptmx", O_RDWR | O_NOCTTY), FILE_TYPE_CHAR},
        {"pipe", pipeEnds[1], FILE_TYPE_PIPE},
        {"socket", socketEnds[0], FILE_TYPE_PIPE},
    };
    for (const Kind& k : kinds) {
        // A failed open leaves -1 in the table: the case is reported and skipped, so the remaining
        // kinds are still checked.
        if (k.fd < 0) {
            ADD_FAILURE() << "cannot open " << k.what;
            continue;
        }
        EXPECT_EQ(GetFileType(HandleOfDescriptor(k.fd)), k.type) << k.what;
        close(k.fd);
    }
    close(pipeEnds[0]);
    close(socketEnds[1]);
}

TEST(GetFileType, ABadHandleIsUnknown) {
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
        // Cleared on each turn, so the code checked below cannot be left over from the turn
        // before.
        SetLastError(0);
        EXPECT_EQ(GetFileType(bad), static_cast<DWORD>(FILE_TYPE_UNKNOWN));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

TEST(GetFileType, AnOpenedCharacterDeviceIsCharacter) {
    HANDLE null = Open("/dev/null", GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(null, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(null), static_cast<DWORD>(FILE_TYPE_CHAR));
    CloseHandle(null);
}

} // namespace
