// A handle that names no open file is refused by every function that takes one.
#include "tests/platform/platform_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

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

// What a handle the layer opened answers, whether its descriptor is low
// enough for the layer's table or above it (asked of the kernel instead).
struct Answers {
    bool writes, readerRefusesWrites, readerRefusesCut;
    DWORD type;
    std::string content;
    bool operator==(const Answers&) const = default;
};

Answers Ask(const std::string& path) {
    Answers answers = {};
    HANDLE file = Open(path, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    answers.writes = Write(file, "abc") == 1;
    answers.type = GetFileType(file);
    CloseHandle(file);
    HANDLE reader = Open(path, GENERIC_READ, OPEN_EXISTING);
    answers.readerRefusesWrites =
        Write(reader, "x") == 0 && GetLastError() == static_cast<DWORD>(ERROR_ACCESS_DENIED);
    answers.readerRefusesCut =
        SetEndOfFile(reader) == 0 && GetLastError() == static_cast<DWORD>(ERROR_ACCESS_DENIED);
    CloseHandle(reader);
    answers.content = Content(path);
    return answers;
}

TEST(Handles, AFileOpenedAtAHighDescriptorAnswersAsAtALowOne) {
    ScratchDirectory scratch;
    Answers low = Ask(scratch / "low.txt");
    EXPECT_EQ(low, (Answers{true, true, true, static_cast<DWORD>(FILE_TYPE_DISK), "abc"}));
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit raised = saved;
    raised.rlim_cur = saved.rlim_max < 8192 ? saved.rlim_max : 8192;
    setrlimit(RLIMIT_NOFILE, &raised);
    for (int high : {300, 5000}) {
        if (raised.rlim_cur <= static_cast<rlim_t>(high) + 2) {
            continue; // the host's limit leaves no descriptor that high
        }
        // Every descriptor below high taken, so that the layer's opens land
        // at high.
        std::vector<int> held;
        for (;;) {
            int fd = open("/", O_PATH | O_CLOEXEC);
            if (fd < 0 || fd >= high) {
                close(fd);
                break;
            }
            held.push_back(fd);
        }
        EXPECT_EQ(Ask(scratch / "high.txt"), low) << high;
        for (int fd : held) {
            close(fd);
        }
    }
    setrlimit(RLIMIT_NOFILE, &saved);
}

} // namespace
