// The real programs on a host that works against them: a standard output
// another holder made non-blocking and let fill up, interrupts at any
// moment of the program's end.
#include "tests/helpers/encoding.h"
#include "tests/helpers/files.h"
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A pipe whose writing end is full: a write to it waits (or, non-blocking,
// fails with EAGAIN) until its reader takes some. Returns how many bytes it
// holds.
size_t FillPipe(int writer) {
    int flags = fcntl(writer, F_GETFL);
    fcntl(writer, F_SETFL, flags | O_NONBLOCK);
    char chunk[4096];
    std::memset(chunk, 'f', sizeof chunk);
    size_t held = 0;
    for (;;) {
        ssize_t n = write(writer, chunk, sizeof chunk);
        if (n <= 0) {
            n = write(writer, chunk, 1);
            if (n <= 0) {
                break;
            }
        }
        held += static_cast<size_t>(n);
    }
    fcntl(writer, F_SETFL, flags);
    return held;
}

// The argument and environment vectors of a program started here: its
// arguments after its path, and PATH beside what the test gives. Built in
// place and never copied: the pointers lead into its own strings.
struct ExecVectors {
    std::vector<std::string> argv, envp;
    std::vector<char*> argp, envpp;
    ExecVectors(const std::string& program, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment)
        : argv{program}, envp{"PATH=/usr/bin:/bin"} {
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        envp.insert(envp.end(), environment.begin(), environment.end());
        for (std::string& a : argv) {
            argp.push_back(a.data());
        }
        argp.push_back(nullptr);
        for (std::string& e : envp) {
            envpp.push_back(e.data());
        }
        envpp.push_back(nullptr);
    }
    ExecVectors(const ExecVectors&) = delete;
    ExecVectors& operator=(const ExecVectors&) = delete;
};

// A program started with its standard output on a descriptor of the test's
// choosing, standard input at /dev/null and a clean environment.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, int output) {
    ExecVectors vectors(program, arguments, environment);
    pid_t pid = fork();
    if (pid == 0) {
        int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
        dup2(input, 0);
        dup2(output, 1);
        signal(SIGINT, SIG_DFL);
        alarm(60); // a program that hangs is killed (the timer outlives exec)
        execve(program.c_str(), vectors.argp.data(), vectors.envpp.data());
        _exit(127);
    }
    return pid;
}

// Reads the pipe to its end, dropping the first `skip` bytes (what filled it).
std::string DrainPipe(int reader, size_t skip) {
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = read(reader, chunk, sizeof chunk)) > 0) {
        text.append(chunk, static_cast<size_t>(n));
    }
    return text.size() >= skip ? text.substr(skip) : "<short: " + std::to_string(text.size()) + ">";
}

struct Ending {
    int status = -1; // the exit status, when it exited
    int signal = 0;  // the signal that ended it
};

Ending Wait(pid_t pid) {
    int raw = 0;
    waitpid(pid, &raw, 0);
    Ending ending;
    if (WIFEXITED(raw)) {
        ending.status = WEXITSTATUS(raw);
    } else if (WIFSIGNALED(raw)) {
        ending.signal = WTERMSIG(raw);
    }
    return ending;
}

// True once the process sleeps in the kernel (the programs sleep only when
// a write waits); false when it ended or never slept within two seconds.
bool WaitUntilAsleep(pid_t pid) {
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    for (int i = 0; i < 2000; ++i) {
        std::ifstream stat(path);
        std::string line;
        std::getline(stat, line);
        size_t close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size()) {
            char state = line[close + 2];
            if (state == 'S') {
                return true;
            }
            if (state == 'Z') {
                return false;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The program runs with its standard output on a full pipe; whileFull runs
// once the program waits on it, then the pipe is read to its end.
struct PipedRun {
    Ending ending;
    std::string output; // what the program wrote, after the bytes that filled the pipe
    bool slept = false;
};

template <typename Action>
PipedRun RunOnFullPipe(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment, bool nonBlocking,
                       Action whileFull) {
    int ends[2];
    EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
    size_t held = FillPipe(ends[1]);
    if (nonBlocking) {
        fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    }
    pid_t pid = StartProgram(program, arguments, environment, ends[1]);
    close(ends[1]);
    PipedRun run;
    run.slept = WaitUntilAsleep(pid);
    whileFull(pid);
    run.output = DrainPipe(ends[0], held);
    close(ends[0]);
    run.ending = Wait(pid);
    return run;
}

void Nothing(pid_t) {}

// Another holder of the pipe made it non-blocking: a write that finds it full
// waits until the reader takes more, as WriteFile on a Windows pipe does.
TEST(NonBlockingOutput, AReportOnAFullNonBlockingPipeWaitsAndIsWhole) {
    ScratchDirectory scratch;
    PipedRun run = RunOnFullPipe(ENCODER_TESTING_PROGRAM, {scratch / "o.txt", "hello"},
                                 {"ENCODER_FAIL=LocalAlloc:1:8"}, true, Nothing);
    EXPECT_EQ(run.ending.signal, 0);
    EXPECT_EQ(run.ending.status, 203);
    EXPECT_EQ(run.output.rfind("Runtime error 203 at ", 0), 0u) << run.output;
    EXPECT_EQ(run.output.size(), std::string("Runtime error 203 at 00000000\r\n").size());
}

TEST(NonBlockingOutput, DecodeWritesItsWholeTextToAFullNonBlockingPipe) {
    ScratchDirectory scratch;
    std::string text(29999, 'w');
    ProgramRun encoded = RunProgram(ENCODER_PROGRAM, {scratch / "o.txt", text});
    ASSERT_EQ(encoded.status, 0);
    PipedRun run = RunOnFullPipe(DECODE_PROGRAM, {scratch / "o.txt"}, {}, true, Nothing);
    EXPECT_EQ(run.ending.signal, 0);
    EXPECT_EQ(run.ending.status, 0);
    EXPECT_EQ(run.output.size(), text.size());
    EXPECT_TRUE(run.output == text) << "the text decode wrote differs";
}

// Once the termination sequence has begun, an interrupt starts no second
// ending: the status already decided stands, its report is written whole,
// and the process never dies by the signal. The failure switch interrupts
// the process inside the platform call it names.
TEST(InterruptedEnding, AnInterruptOnceTheEndingHasBegunChangesNothing) {
    const struct {
        const char* what;
        const char* plan;
        int status;
        bool report; // a report of that status
    } rows[] = {
        {"at ExitProcess of a run that succeeded", "ExitProcess:1:interrupt", 0, false},
        {"in the report's write", "LocalAlloc:1:8,WriteFile:1:interrupt", 203, true},
        {"at ExitProcess after a report", "LocalAlloc:1:8,ExitProcess:1:interrupt", 203, true},
        // Before the ending, an interrupt ends the program as ever.
        {"while the output is closed", "CloseHandle:1:interrupt", 217, true},
    };
    for (const auto& row : rows) {
        ScratchDirectory scratch;
        ProgramRun run = RunProgram(ENCODER_TESTING_PROGRAM, {scratch / "o.txt", "hello", "world"},
                                    WithEnvironment({std::string("ENCODER_FAIL=") + row.plan}));
        EXPECT_EQ(run.signal, 0) << row.what;
        EXPECT_EQ(run.status, row.status) << row.what;
        std::string report = "Runtime error " + std::to_string(row.status) + " at ";
        if (row.report) {
            EXPECT_EQ(run.output.rfind(report, 0), 0u) << row.what << ": " << run.output;
            EXPECT_EQ(run.output.size(), report.size() + 10) << row.what << ": one line";
        } else {
            EXPECT_EQ(run.output, "") << row.what;
        }
    }
}

// Ctrl+C while the report waits on a full pipe: the report goes on once the
// pipe is read, and the run ends with its own status.
TEST(InterruptedEnding, AnInterruptWhileTheReportWaitsLeavesTheReport) {
    for (bool nonBlocking : {false, true}) {
        ScratchDirectory scratch;
        PipedRun run = RunOnFullPipe(ENCODER_TESTING_PROGRAM, {scratch / "o.txt", "hello"},
                                     {"ENCODER_FAIL=LocalAlloc:1:8"}, nonBlocking,
                                     [](pid_t pid) { kill(pid, SIGINT); });
        EXPECT_TRUE(run.slept) << "the report waited";
        EXPECT_EQ(run.ending.signal, 0);
        EXPECT_EQ(run.ending.status, 203);
        EXPECT_EQ(run.output.rfind("Runtime error 203 at ", 0), 0u) << run.output;
        EXPECT_EQ(run.output.size(), std::string("Runtime error 203 at 00000000\r\n").size())
            << run.output;
    }
}

// The program (the testing build unless another is named) started with a
// soft descriptor limit and some standard descriptors closed; its standard
// output, when open, is a pipe read here.
struct LimitedRun {
    Ending ending;
    std::string output;
};

LimitedRun RunWithDescriptorLimit(rlim_t limit, const std::vector<int>& closed,
                                  const std::vector<std::string>& arguments,
                                  const std::vector<std::string>& environment,
                                  const std::string& directory,
                                  const char* program = ENCODER_TESTING_PROGRAM) {
    int ends[2];
    EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
    ExecVectors vectors(program, arguments, environment);
    pid_t pid = fork();
    if (pid == 0) {
        int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
        dup2(input, 0);
        dup2(ends[1], 1);
        if (chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        // Only the standard descriptors pass to the program.
        for (int fd = 3; fd < 1024; ++fd) {
            close(fd);
        }
        for (int fd : closed) {
            close(fd);
        }
        rlimit descriptors;
        getrlimit(RLIMIT_NOFILE, &descriptors);
        descriptors.rlim_cur = limit;
        setrlimit(RLIMIT_NOFILE, &descriptors);
        alarm(60); // a program that hangs is killed (the timer outlives exec)
        execve(vectors.argp[0], vectors.argp.data(), vectors.envpp.data());
        _exit(127);
    }
    close(ends[1]);
    LimitedRun run;
    run.output = DrainPipe(ends[0], 0);
    close(ends[0]);
    run.ending = Wait(pid);
    return run;
}

// A standard descriptor the process was started without never becomes the
// output file, whatever the descriptor limit: a report never lands in the
// file, and the file is closed as any other. Where the limit leaves no
// descriptor above 2, the output cannot be opened (too many open files, as
// Windows fails) and no file is left.
TEST(ScarceDescriptors, TheOutputFileNeverTakesAStandardDescriptor) {
    if (SANITIZER_BUILD) {
        GTEST_SKIP() << "the sanitizers' start needs descriptors of its own";
    }
    const struct {
        const char* what;
        rlim_t limit;
        std::vector<int> closed;
        const char* plan;
        int status;
        bool fileWritten;
    } rows[] = {
        {"limit 2, no standard output, a fault", 2, {1}, "WriteFile:1:fault", 2, false},
        {"limit 3, no standard output", 3, {1}, "", 2, false},
        {"limit 1, no standard input", 1, {0}, "", 2, false},
        {"limit 4, no input or output, a fault", 4, {0, 1}, "WriteFile:1:fault", 216, false},
        {"limit 4, no standard output", 4, {1}, "", 0, true},
        {"default limit, no standard error", 1024, {2}, "", 0, true},
    };
    for (const auto& row : rows) {
        ScratchDirectory scratch;
        std::vector<std::string> environment;
        if (*row.plan != 0) {
            environment.push_back(std::string("ENCODER_FAIL=") + row.plan);
        }
        LimitedRun run = RunWithDescriptorLimit(
            row.limit, row.closed, {"out.txt", "hello", "world"}, environment, scratch.path());
        EXPECT_EQ(run.ending.signal, 0) << row.what;
        EXPECT_EQ(run.ending.status, row.status) << row.what;
        std::string file;
        bool exists = ReadWholeFile(scratch / "out.txt", &file);
        EXPECT_EQ(file.find("Runtime error"), std::string::npos) << row.what << ": " << file;
        if (row.fileWritten) {
            EXPECT_EQ(file, ExpectedFile("hello world")) << row.what;
        } else if (row.status == 2) {
            EXPECT_FALSE(exists) << row.what << ": a file was left";
        }
    }
}

// The names in a folder, sorted: what a run left there.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// An output that cannot be opened (no descriptor above 2 under the limit,
// or none at all) leaves the folder as it was: an existing file keeps its
// content, a new name leaves no file, a link to a missing file leaves the
// link and no target. With room above 2 the file is written, also through
// the link. Every limit from 0 to 4, each standard descriptor closed; the
// program as it ships.
TEST(ScarceDescriptors, ARefusedOpenTouchesNothing) {
    if (SANITIZER_BUILD) {
        GTEST_SKIP() << "the sanitizers' start needs descriptors of its own";
    }
    enum class Before { Nothing, File, DanglingLink };
    for (Before before : {Before::Nothing, Before::File, Before::DanglingLink}) {
        for (rlim_t limit = 0; limit <= 4; ++limit) {
            for (int closed = 0; closed < 3; ++closed) {
                SCOPED_TRACE(std::string(before == Before::Nothing ? "a new name"
                                         : before == Before::File  ? "an existing file"
                                                                   : "a dangling link") +
                             ", limit " + std::to_string(limit) + ", descriptor " +
                             std::to_string(closed) + " closed");
                ScratchDirectory scratch;
                std::vector<std::string> left;
                if (before == Before::File) {
                    WriteWholeFile(scratch / "out.txt", "keep\n");
                    left = {"out.txt"};
                } else if (before == Before::DanglingLink) {
                    ASSERT_EQ(symlink("target.txt", (scratch / "out.txt").c_str()), 0);
                    left = {"out.txt"};
                }
                LimitedRun run =
                    RunWithDescriptorLimit(limit, {closed}, {"out.txt", "hello", "world"}, {},
                                           scratch.path(), ENCODER_PROGRAM);
                EXPECT_EQ(run.ending.signal, 0);
                bool opens = limit >= 4;
                EXPECT_EQ(run.ending.status, opens ? 0 : 2);
                std::string file;
                if (opens) {
                    EXPECT_TRUE(ReadWholeFile(scratch / "out.txt", &file));
                    EXPECT_EQ(file, ExpectedFile("hello world"));
                    if (before == Before::DanglingLink) {
                        left.push_back("target.txt");
                    } else {
                        left = {"out.txt"};
                    }
                } else if (before == Before::File) {
                    EXPECT_TRUE(ReadWholeFile(scratch / "out.txt", &file));
                    EXPECT_EQ(file, "keep\n") << "the existing file keeps its content";
                }
                EXPECT_EQ(Entries(scratch.path()), left);
                if (before == Before::DanglingLink) {
                    struct stat link;
                    EXPECT_EQ(lstat((scratch / "out.txt").c_str(), &link), 0);
                    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link stays a link";
                }
            }
        }
    }
}

} // namespace
