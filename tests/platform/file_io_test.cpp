// Opening, reading, writing, moving and cutting files through handles.
#include "helpers/files.h"
#include "platform_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace {

// Exercises the file calls on real files and pipes, checking returned values, the last-error code
// and what ends up on disk. Most tests make a scratch folder, open a handle, act on it and close
// it; Content then reads the file back by path, giving "<missing>" when that fails. Pipe tests
// build handles from descriptors as (descriptor + 1) * 4. Some tests change process-wide state
// such as the umask, a resource limit, a timer or a signal's handling, and the umask and limit are
// restored before the results are checked.
std::string Content(const std::string& path) {
    std::string content;
    return ReadWholeFile(path, &content) ? content : "<missing>";
}

struct Disposition {
    DWORD disposition;
    // Whether the file is there, holding "old-content", before the open.
    bool exists;
    bool opens;
    std::string contentAfter; // after writing "new"
    // The code is set to 0 before the open. A successful open may still set one: CREATE_ALWAYS
    // over an existing file reports ERROR_ALREADY_EXISTS.
    DWORD errorAfterOpen;
};

// OPEN_EXISTING keeps the old bytes and starts at offset 0, so writing "new" over "old-content"
// leaves "new-content"; CREATE_ALWAYS empties the file first and leaves just "new".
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
    // A mode of 0666 less the mask 027 gives the 0640 expected below.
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
    // Undoes the handle encoding: handle 16 is descriptor 16 / 4 - 1 = 3.
    int fd = static_cast<int>(reinterpret_cast<uintptr_t>(file) / 4 - 1);
    EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    CloseHandle(file);
}

TEST(CreateFile, AHandleIsClosedOnce) {
    ScratchDirectory scratch;
    HANDLE file = Open(scratch / "f.txt", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(CloseHandle(file), 1);
    // Nothing is opened between the two closes, so the descriptor's number cannot have been given
    // out again.
    EXPECT_EQ(CloseHandle(file), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(ReadFile, ReadsUpToTheCountAndZeroAtTheEnd) {
    ScratchDirectory scratch;
    WriteWholeFile(scratch / "f.txt", "0123456789");
    HANDLE file = Open(scratch / "f.txt", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Read(file, 4), "0123");
    EXPECT_EQ(Read(file, 100), "456789");
    EXPECT_EQ(Read(file, 100), "") << "the end of a file is a success with no bytes";
    EXPECT_EQ(Write(file, "x"), 0) << "a handle opened for reading only";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(file);
}

TEST(SetFilePointer, MovesFromEachOrigin) {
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
        {3, FILE_BEGIN, 3}, {2, FILE_CURRENT, 5}, {-1, FILE_CURRENT, 4},
        {-4, FILE_END, 6},  {0, FILE_END, 10},    {5, FILE_END, 15},
    };
    // Each move starts where the last one ended: 3, then 3 + 2 = 5, then 5 - 1 = 4. From the end
    // of the ten bytes, -4 gives 6 and 5 gives 15, as a position past the end is allowed.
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
    // With the pointer at 4 and a size of 10, each move would land on -1: 0 - 1, 4 - 5 and 10 -
    // 11.
    for (auto [distance, method] :
         {std::pair<LONG, DWORD>{-1, FILE_BEGIN}, {-5, FILE_CURRENT}, {-11, FILE_END}}) {
        EXPECT_EQ(SetFilePointer(file, distance, nullptr, method), INVALID_SET_FILE_POINTER);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    }
    EXPECT_EQ(Read(file, 1), "4");
    // The origins are 0 to 2, so 3 is an invalid parameter rather than a bad position.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, 3), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    CloseHandle(file);
}

TEST(SetFilePointer, APipeHasNoPointer) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    HANDLE reader = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(fds[0] + 1) * 4);
    EXPECT_EQ(SetFilePointer(reader, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(SetFilePointer(reader, 1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    close(fds[0]);
    close(fds[1]);
}

TEST(SetEndOfFile, CutsTheFileAtThePointer) {
    ScratchDirectory scratch;
    std::string path = scratch / "f.txt";
    // The literal is split because "\x1ad" would take the d as a further hex digit. The file has 4
    // + 1 + 4 = 9 bytes, so -5 from the end is 4, just before the 0x1a.
    WriteWholeFile(path, "keep\x1a"
                         "drop");
    HANDLE file = Open(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_EQ(SetFilePointer(file, -5, nullptr, FILE_END), 4u);
    EXPECT_EQ(SetEndOfFile(file), 1);
    EXPECT_EQ(GetFileSize(file, nullptr), 4u);
    // The cut leaves the pointer at 4, now the end of the file, so this write appends.
    EXPECT_EQ(Write(file, "+more"), 1);
    CloseHandle(file);
    EXPECT_EQ(Content(path), "keep+more");

    HANDLE reader = Open(path, GENERIC_READ, OPEN_EXISTING);
    EXPECT_EQ(SetEndOfFile(reader), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(reader);
    EXPECT_EQ(Content(path), "keep+more");
}

TEST(GetFileSize, GivesLowAndHighParts) {
    ScratchDirectory scratch;
    HANDLE file = Open(scratch / "f.txt", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(file, &high), 0u);
    EXPECT_EQ(high, 0u);
    // Past 4 GiB (sparse: no disk is used).
    LONG distanceHigh = 1;
    // The high part 1 stands for 4 GiB, so the position is 4294967296 + 5; the call returns the
    // low part, 5.
    ASSERT_EQ(SetFilePointer(file, 5, &distanceHigh, FILE_BEGIN), 5u);
    ASSERT_EQ(SetEndOfFile(file), 1);
    EXPECT_EQ(GetFileSize(file, &high), 5u);
    EXPECT_EQ(high, 1u);
    // The pointer cannot be reported there without its high part.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    CloseHandle(file);
}

// Interrupts the writer every millisecond, so pipe writes come back partial.
void IgnoreAlarm(int) {}

TEST(WriteFile, CarriesOnAfterPartialWritesUntilEveryByteIsOut) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // At 4 MiB the data is far larger than a pipe's buffer, so the write has to wait for the
    // reader again and again, which gives the timer its chances to interrupt.
    std::string data(4 << 20, '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        // i * 7 alone repeats every 256 bytes; adding the page number makes neighbouring pages
        // differ, so a lost or doubled page shows.
        data[i] = static_cast<char>(i * 7 + i / 4096);
    }
    std::string received;
    std::thread reader([&] {
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        // The timer's signal goes to the process, and any thread that does not block it may take
        // it. Blocking it here leaves it to the writing thread.
        pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
        char chunk[1000];
        ssize_t n;
        while ((n = read(fds[0], chunk, sizeof chunk)) > 0) {
            received.append(chunk, static_cast<size_t>(n));
        }
    });
    struct sigaction action = {};
    action.sa_handler = IgnoreAlarm; // no SA_RESTART: writes return early
    sigaction(SIGALRM, &action, nullptr);
    itimerval every = {{0, 1000}, {0, 1000}};
    setitimer(ITIMER_REAL, &every, nullptr);

    HANDLE writer = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(fds[1] + 1) * 4);
    DWORD written = 0;
    BOOL ok = WriteFile(writer, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);

    itimerval stop = {};
    setitimer(ITIMER_REAL, &stop, nullptr);
    // The reader's loop ends only when the last write end is closed, so this must come before the
    // join, which would otherwise wait for ever.
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(written, data.size());
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of data.
    EXPECT_TRUE(received == data) << "received " << received.size() << " bytes";
}

TEST(WriteFile, FailsWhenNotEveryByteGoesOut) {
    ScratchDirectory scratch;
    HANDLE file = Open(scratch / "f.txt", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The file may grow to 100 bytes: a write of 150 stops part way.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit drops; an ordinary process could not raise a lowered hard limit again.
    rlimit small = {100, old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    DWORD written = 0;
    std::string data(150, 'd');
    BOOL ok = WriteFile(file, data.data(), 150, &written, nullptr);
    // Fetched before the limit is restored and the handle closed, as a later call could replace
    // the code.
    DWORD error = GetLastError();
    setrlimit(RLIMIT_FSIZE, &old);
    CloseHandle(file);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(written, 100u);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
}

TEST(WriteFile, APipeNobodyReadsFailsTheWriteInsteadOfEndingTheProcess) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // With its only read end closed, a write to the pipe raises SIGPIPE, and only because that is
    // ignored does the write return an error.
    close(fds[0]);
    signal(SIGPIPE, SIG_IGN); // as the host entry arranges
    HANDLE writer = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(fds[1] + 1) * 4);
    EXPECT_EQ(Write(writer, "x"), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_DATA));
    close(fds[1]);
}

} // namespace
