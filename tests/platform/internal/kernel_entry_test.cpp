// The entry the layer's system calls take: the vDSO's __kernel_vsyscall when
// the auxiliary vector names it, else the int $0x80 trap. Both carry the
// layer's calls, and a call interrupted by a signal that asks for a restart
// is restarted through either.
#include "platform/linux/internal/kernel_entry.h"
#include "tests/helpers/elf_symbols.h"
#include "tests/helpers/encoding.h"
#include "tests/helpers/files.h"
#include "tests/helpers/report_line.h"
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fstream>
#include <pthread.h>
#include <spawn.h>
#include <string>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// This program's code, as the default link lays it out.
extern "C" const unsigned char __executable_start[];
extern "C" const unsigned char __etext[];

namespace {

unsigned long FastEntry() {
    return getauxval(AT_SYSINFO);
}

// Each case runs with the entry it names and puts the host start's back.
class EachEntry : public testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        if (GetParam() && FastEntry() == 0) {
            GTEST_SKIP() << "this kernel maps no vDSO entry";
        }
        UseKernelEntry(GetParam() ? FastEntry() : 0);
    }
    void TearDown() override { UseKernelEntry(FastEntry()); }
};

TEST(KernelEntry, TheHostStartTakesTheVectorsEntry) {
    unsigned long expected =
        FastEntry() != 0 ? FastEntry() : reinterpret_cast<unsigned long>(kernel::KernelTrapEntry);
    EXPECT_EQ(reinterpret_cast<unsigned long>(kernel::KernelEntry), expected);
}

TEST_P(EachEntry, CarriesTheLayersCalls) {
    ScratchDirectory scratch;
    HANDLE file = Open(scratch / "f.txt", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(Write(file, "through the entry"));
    EXPECT_EQ(GetFileSize(file, nullptr), 17u);
    EXPECT_EQ(SetFilePointer(file, 8, nullptr, FILE_BEGIN), 8u);
    EXPECT_EQ(Read(file, 100), "the entry");
    EXPECT_TRUE(CloseHandle(file));
    HLOCAL block = LocalAlloc(LMEM_FIXED, 100000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(LocalFree(block), nullptr);
}

std::atomic<int> handled;
void CountSignal(int) {
    ++handled;
}

// The system call the thread is blocked in, from /proc; -1 when running.
long BlockedIn(pid_t thread) {
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    std::string first;
    file >> first;
    return first == "running" || first.empty() ? -1 : std::stol(first);
}

void WaitUntilBlockedInRead(pid_t thread) {
    while (BlockedIn(thread) != SYS_read) {
        std::this_thread::yield();
    }
}

// A blocking ReadFile, interrupted by a signal whose handler asks for a
// restart: the read is entered again (the thread is back in read) and gives
// the bytes written after the signal.
TEST_P(EachEntry, RestartsAnInterruptedCall) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    struct sigaction action = {}, previous;
    action.sa_handler = CountSignal;
    action.sa_flags = SA_RESTART;
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    handled = 0;
    pid_t reader = static_cast<pid_t>(syscall(SYS_gettid));
    pthread_t self = pthread_self();
    std::thread other([&] {
        for (int i = 0; i < 3; ++i) {
            WaitUntilBlockedInRead(reader);
            int before = handled;
            pthread_kill(self, SIGUSR1);
            while (handled == before) {
                std::this_thread::yield();
            }
        }
        WaitUntilBlockedInRead(reader);
        ASSERT_EQ(write(ends[1], "late", 4), 4);
    });
    HANDLE input = reinterpret_cast<HANDLE>(static_cast<intptr_t>((ends[0] + 1) * 4));
    char buffer[16];
    DWORD got = 0;
    BOOL read = ReadFile(input, buffer, sizeof buffer, &got, nullptr);
    other.join();
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_TRUE(read);
    EXPECT_EQ(std::string(buffer, got), "late");
    EXPECT_EQ(handled, 3);
    close(ends[0]);
    close(ends[1]);
}

INSTANTIATE_TEST_SUITE_P(Entries, EachEntry, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Fast" : "Trap";
                         });

// The address right after one of the layer's calls through the entry
// (`call *KernelEntry`: ff 15 and the pointer's address) in this program.
unsigned long AfterAnEntryCall() {
    unsigned long pointer = reinterpret_cast<unsigned long>(&kernel::KernelEntry);
    for (const unsigned char* at = __executable_start; at + 6 <= __etext; ++at) {
        if (at[0] == 0xFF && at[1] == 0x15 && memcmp(at + 2, &pointer, 4) == 0) {
            return reinterpret_cast<unsigned long>(at + 6);
        }
    }
    return 0;
}

// A signal that comes in the entry (in the kernel, or at any of the
// entry's own instructions, a fault of its pushes among them) is named by
// the program's call; anywhere else, by where it came.
TEST_P(EachEntry, ASignalInTheEntryIsNamedByTheProgramsCall) {
    unsigned long call = AfterAnEntryCall();
    ASSERT_NE(call, 0u);
    unsigned long entry = reinterpret_cast<unsigned long>(kernel::KernelEntry);
    // The return address, under up to three words the entry pushed.
    for (unsigned pushed = 0; pushed < 4; ++pushed) {
        unsigned long stack[4] = {0x1234, 0x5678, 0x9ABC, 0xDEF0};
        stack[pushed] = call;
        unsigned long esp = reinterpret_cast<unsigned long>(stack);
        EXPECT_EQ(CallSiteOf(entry + (GetParam() ? pushed : 2), esp), call) << pushed;
    }
    unsigned long stack[4] = {call, call, call, call};
    unsigned long here = reinterpret_cast<unsigned long>(&FastEntry);
    EXPECT_EQ(CallSiteOf(here, reinterpret_cast<unsigned long>(stack)), here);
    unsigned long unrelated[4] = {here, 0, 1, 2};
    EXPECT_EQ(CallSiteOf(entry, reinterpret_cast<unsigned long>(unrelated)), entry);
}

// The encoder started as the kernel starts it, or with no vDSO entry in its
// vector (the trap then carries its calls).
struct Start {
    const char* name;
    std::vector<std::string> command;
};
const Start Starts[] = {
    {"fast entry", {ENCODER_PROGRAM}},
#ifdef START_WITHOUT_VDSO
    {"trap entry", {START_WITHOUT_VDSO, ENCODER_PROGRAM}},
#endif
};

TEST(KernelEntryProcess, RunsWithEitherEntry) {
    for (const Start& start : Starts) {
        SCOPED_TRACE(start.name);
        ScratchDirectory scratch;
        std::vector<std::string> arguments(start.command.begin() + 1, start.command.end());
        arguments.insert(arguments.end(), {"out.txt", "hello", "world"});
        ProgramOptions options;
        options.directory = scratch.path();
        ProgramRun run = RunProgram(start.command[0], arguments, options);
        EXPECT_EQ(run.status, 0);
        std::string file;
        ASSERT_TRUE(ReadWholeFile(scratch / "out.txt", &file));
        EXPECT_EQ(file, ExpectedFile("hello world"));
    }
}

// An interrupt while the program waits in a system call (opening a FIFO
// nobody reads): the report names the program's call into the kernel, the
// instruction after a call through the entry, not the entry's own code.
TEST(KernelEntryProcess, AnInterruptInACallNamesTheProgramsCall) {
    ProgramImage image;
    ASSERT_TRUE(LoadProgramImage(ENCODER_PROGRAM, &image));
    for (const Start& start : Starts) {
        SCOPED_TRACE(start.name);
        ScratchDirectory scratch;
        std::string fifo = scratch / "out.txt";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        int output[2];
        ASSERT_EQ(pipe(output), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        std::vector<std::string> arguments = start.command;
        arguments.insert(arguments.end(), {fifo, "hello", "world"});
        std::vector<char*> argv;
        for (std::string& a : arguments) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        char* environment[] = {nullptr};
        pid_t child;
        ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environment), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(output[1]);
        // Waits until the program is blocked in open.
        for (;;) {
            std::ifstream calls("/proc/" + std::to_string(child) + "/syscall");
            std::string first;
            calls >> first;
            if (first == std::to_string(SYS_open)) {
                break;
            }
            std::this_thread::yield();
        }
        kill(child, SIGINT);
        int status = 0;
        waitpid(child, &status, 0);
        std::string report;
        char buffer[256];
        for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;) {
            report.append(buffer, static_cast<size_t>(n));
        }
        close(output[0]);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 217);
        ReportLine line;
        ASSERT_TRUE(ParseReportLine(report, &line)) << report;
        uint32_t at = image.codeStart + line.offset;
        EXPECT_NE(FunctionHolding(image, at), nullptr) << "in the program's code";
        EXPECT_EQ(CodeByteAt(image, at - 6), 0xFF) << "after a call through the entry";
        EXPECT_EQ(CodeByteAt(image, at - 5), 0x15) << "after a call through the entry";
    }
}

} // namespace
