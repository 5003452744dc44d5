/*
 * Starts a program with posix_spawn under chosen descriptors, directory and environment, then
 * collects its output, its errors and how it ended. The parent drains both pipes at the same time
 * until they reach their end, and only then waits for the process. The remaining helpers give
 * tests a temporary directory that is removed with its object, and read, write and look up files
 * by path.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

// Reads until the end of the stream, which a pipe reports only once every copy of its write end is
// closed. An interrupted read is retried; another error ends the text like the end of the stream.
// The descriptor is closed here, so the caller must not close it again.
std::string Drain(int fd) {
    std::string text;
    char chunk[4096];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        text.append(chunk, static_cast<size_t>(n));
    }
    close(fd);
    return text;
}

} // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ProgramOptions& options) {
    int out[2], err[2];
    // Close-on-exec keeps these four descriptors out of the started program; the copies made by
    // dup2 as 1 and 2 do not inherit the flag.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Closing wins over stdoutPath. In both cases nothing is attached to the output pipe, so
    // run.output stays empty.
    if (options.closeStdout) {
        posix_spawn_file_actions_addclose(&actions, 1);
    } else if (!options.stdoutPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, options.stdoutPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else {
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    }
    if (options.closeStdin) {
        posix_spawn_file_actions_addclose(&actions, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (!options.directory.empty()) {
        // Actions run in the order they were added, so a relative stdoutPath is opened from the
        // caller's directory, while a relative program path is looked up from the new one.
        posix_spawn_file_actions_addchdir_np(&actions, options.directory.c_str());
    }

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
    env.insert(env.end(), options.environment.begin(), options.environment.end());
    // The pointers refer into the strings of env, so env must be complete first: a later insertion
    // could move them.
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    pid_t pid;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held these write ends, Drain would never see the end of either stream.
    close(out[1]);
    close(err[1]);
    if (rc != 0) {
        close(out[0]);
        close(err[0]);
        throw std::runtime_error("cannot start " + program);
    }
    ProgramRun run;
    // Draining one pipe after the other could hang: the program would block on the full second
    // pipe while the parent waited on the first.
    std::thread errors([&] { run.errors = Drain(err[0]); });
    run.output = Drain(out[0]);
    errors.join();
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Only one field is set: status stays -1 after a signal, and signal stays 0 after an exit.
    if (WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
    return run;
}

ScratchDirectory::ScratchDirectory() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/encoder-test-XXXXXX";
    // mkdtemp replaces the six X characters in place, hence the modifiable string, which then
    // holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp");
    }
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    // FTW_DEPTH visits a directory after its contents, so it is empty when removed; FTW_PHYS keeps
    // the walk from following symbolic links out of the tree.
    nftw(
        path_.c_str(),
        [](const char* p, const struct stat*, int, struct FTW*) {
            chmod(p, 0700);
            return remove(p);
        },
        16, FTW_DEPTH | FTW_PHYS);
}

bool ReadWholeFile(const std::string& path, std::string* content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    *content = text.str();
    return true;
}

void WriteWholeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

bool FileExists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    return lstat(path.c_str(), &st) == 0;
}
