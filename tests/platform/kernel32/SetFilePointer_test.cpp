// SetFilePointer moves from the start or the end, as the text files do, and
// refuses what Windows refuses.
#include "tests/helpers/files.h"
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

namespace {

TEST(SetFilePointer, MovesFromTheStartOrTheEnd) {
    ScratchDirectory scratch;
    HANDLE file = Open(scratch / "f.txt", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_EQ(Write(file, "0123456789"), 1);
    struct Move {
        LONG distance;
        DWORD method;
        DWORD position;
    };
    const Move moves[] = {
        {3, FILE_BEGIN, 3},
        {-4, FILE_END, 6},
        {0, FILE_END, 10},
        {5, FILE_END, 15},
    };
    for (const Move& m : moves) {
        EXPECT_EQ(SetFilePointer(file, m.distance, nullptr, m.method), m.position);
    }
    EXPECT_EQ(SetFilePointer(file, 6, nullptr, FILE_BEGIN), 6u);
    EXPECT_EQ(Read(file, 2), "67");
    CloseHandle(file);
}

TEST(SetFilePointer, ANegativePositionIsRefusedAndThePointerStays) {
    ScratchDirectory scratch;
    HANDLE file = Open(scratch / "f.txt", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_EQ(Write(file, "0123456789"), 1);
    ASSERT_EQ(SetFilePointer(file, 4, nullptr, FILE_BEGIN), 4u);
    for (auto [distance, method] : {std::pair<LONG, DWORD>{-1, FILE_BEGIN}, {-11, FILE_END}}) {
        EXPECT_EQ(SetFilePointer(file, distance, nullptr, method), INVALID_SET_FILE_POINTER);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    }
    EXPECT_EQ(Read(file, 1), "4");
    CloseHandle(file);
}

// The text files move only from the start or the end, by a distance without
// a high part: any other move is a bad parameter, and the pointer stays.
TEST(SetFilePointer, OtherMovesAreBadParameters) {
    ScratchDirectory scratch;
    HANDLE file = Open(scratch / "f.txt", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_EQ(Write(file, "0123456789"), 1);
    ASSERT_EQ(SetFilePointer(file, 4, nullptr, FILE_BEGIN), 4u);
    LONG high = 0;
    struct Move {
        const char* what;
        LONG distance;
        LONG* distanceHigh;
        DWORD method;
    };
    const Move moves[] = {
        {"from the pointer (FILE_CURRENT)", 2, nullptr, 1},
        {"back from the pointer", -1, nullptr, 1},
        {"an unknown method", 0, nullptr, 3},
        {"a high part from the start", 1, &high, FILE_BEGIN},
        {"a high part from the end", 0, &high, FILE_END},
    };
    for (const Move& m : moves) {
        SetLastError(0);
        EXPECT_EQ(SetFilePointer(file, m.distance, m.distanceHigh, m.method),
                  INVALID_SET_FILE_POINTER)
            << m.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << m.what;
        EXPECT_EQ(high, 0) << m.what;
    }
    EXPECT_EQ(Read(file, 1), "4");
    CloseHandle(file);
}

// A descriptor closed behind the layer's back: the status call fails, and
// so does the move, from the end as from the start, as an invalid handle.
TEST(SetFilePointer, AFailedStatusCallFailsTheMove) {
    ScratchDirectory scratch;
    HANDLE file = Open(scratch / "f.txt", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_EQ(Write(file, "0123456789"), 1);
    int fd = DescriptorOfHandle(file);
    ASSERT_EQ(close(fd), 0);
    for (DWORD method : {DWORD{FILE_END}, DWORD{FILE_BEGIN}}) {
        SetLastError(0);
        EXPECT_EQ(SetFilePointer(file, 0, nullptr, method), INVALID_SET_FILE_POINTER) << method;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << method;
    }
    CloseHandle(file);
}

TEST(SetFilePointer, APipeHasNoPointer) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    HANDLE reader = HandleOfDescriptor(fds[0]);
    EXPECT_EQ(SetFilePointer(reader, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(SetFilePointer(reader, 1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    close(fds[0]);
    close(fds[1]);
}

} // namespace
