// WriteFile writes every byte or fails with the Win32 code of the cause.
#include "tests/helpers/files.h"
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace {

// Interrupts the writer every millisecond, so pipe writes come back partial.
void IgnoreAlarm(int) {}

// Sends 4 MiB through a pipe while a second thread drains it and a timer keeps interrupting the
// writer. One WriteFile call has to deliver everything, in order and without gaps or repeats.
TEST(WriteFile, CarriesOnAfterPartialWritesUntilEveryByteIsOut) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string data(4 << 20, '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        // The i / 4096 term changes the pattern from page to page; i * 7 alone repeats every 256
        // bytes. Byte 0 is 0 and byte 4096 is 1.
        data[i] = static_cast<char>(i * 7 + i / 4096);
    }
    std::string received;
    std::thread reader([&] {
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        // The timer's signal goes to the process, so it is blocked here to make it reach the
        // writing thread.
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

    HANDLE writer = HandleOfDescriptor(fds[1]);
    DWORD written = 0;
    BOOL ok = WriteFile(writer, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);

    itimerval stop = {};
    setitimer(ITIMER_REAL, &stop, nullptr);
    // The reader's loop ends only once the write end is closed; joining first would wait forever.
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(written, data.size());
    EXPECT_TRUE(received == data) << "received " << received.size() << " bytes";
}

TEST(WriteFile, FailsWhenNotEveryByteGoesOut) {
    ScratchDirectory scratch;
    HANDLE file = Open(scratch / "f.txt", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The file may grow to 100 bytes: a write of 150 stops part way.
    signal(SIGXFSZ, SIG_IGN);
    // The limit holds for the whole process, so the old one is kept and put back before the
    // checks.
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered; with the hard limit unchanged, the soft one can be raised
    // again.
    rlimit small = {100, old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    DWORD written = 0;
    std::string data(150, 'd');
    BOOL ok = WriteFile(file, data.data(), 150, &written, nullptr);
    // Taken at once, before CloseHandle can change it.
    DWORD error = GetLastError();
    setrlimit(RLIMIT_FSIZE, &old);
    CloseHandle(file);
    EXPECT_EQ(ok, 0);
    // The count tells how much went out even though the call failed.
    EXPECT_EQ(written, 100u);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
}

TEST(WriteFile, APipeNobodyReadsFailsTheWriteInsteadOfEndingTheProcess) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // With no read end left, a write raises SIGPIPE, which would end the process if it were not
    // ignored.
    close(fds[0]);
    signal(SIGPIPE, SIG_IGN); // as the host entry arranges
    HANDLE writer = HandleOfDescriptor(fds[1]);
    EXPECT_EQ(Write(writer, "x"), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_DATA));
    close(fds[1]);
}

TEST(ErrorCodes, AFullDeviceFailsTheWriteWithDiskFull) {
    HANDLE full = Open("/dev/full", GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(full, INVALID_HANDLE_VALUE);
    // A value the call must overwrite, so the zero below is known to come from WriteFile.
    DWORD written = 99;
    EXPECT_EQ(WriteFile(full, "abc", 3, &written, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(written, 0u);
    CloseHandle(full);
}

} // namespace
