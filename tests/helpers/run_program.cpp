/*
 * Spawns a program with its output and error streams on pipes, drains both, then reaps the process
 * and sorts its end into exit status, signal or time-out. One deadline, set after the spawn,
 * bounds the reading and the waiting together, and a time-out found while reading makes the wait
 * begin with a kill. The pipes are close-on-exec, so the program keeps only the descriptors set up
 * for it.
 */
#include "tests/helpers/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

// The actions run in the child in the order added. closeStdout wins over stdoutPath; with either,
// the output pipe has no writer left after the exec and run.output stays empty.
void SetUpDescriptors(posix_spawn_file_actions_t* actions, const ProgramOptions& options, int out,
                      int err) {
    if (options.closeStdout) {
        posix_spawn_file_actions_addclose(actions, 1);
    } else if (!options.stdoutPath.empty()) {
        posix_spawn_file_actions_addopen(actions, 1, options.stdoutPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else {
        posix_spawn_file_actions_adddup2(actions, out, 1);
    }
    if (options.closeStdin) {
        posix_spawn_file_actions_addclose(actions, 0);
    } else {
        posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(actions, err, 2);
    if (!options.directory.empty()) {
        // Added last, so a relative stdoutPath is opened from the caller's directory, not from the
        // new one.
        posix_spawn_file_actions_addchdir_np(actions, options.directory.c_str());
    }
}

// Reads both pipes until they close or the deadline passes; false at the
// deadline.
bool Collect(int out, int err, Clock::time_point deadline, ProgramRun* run) {
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* sinks[2] = {&run->output, &run->errors};
    int open = 2;
    bool inTime = true;
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            inTime = false;
            break;
        }
        // Waiting on both pipes at once keeps a program from blocking on one full pipe while the
        // other is being read.
        int ready = poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up is handled by reading too: data still in the pipe comes out first, and
            // only a read of 0 closes it.
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                char chunk[4096];
                ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
                if (n > 0) {
                    sinks[i]->append(chunk, static_cast<size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    close(fds[i].fd);
                    // poll passes over a negative descriptor, so the other pipe can go on alone.
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
    }
    for (pollfd& fd : fds) {
        if (fd.fd >= 0) {
            close(fd.fd);
        }
    }
    return inTime;
}

// Waits for the process; one that closed its pipes early and hangs is still
// bounded by the deadline.
int Wait(pid_t pid, Clock::time_point deadline, bool* timedOut) {
    int status = 0;
    if (*timedOut) {
        kill(pid, SIGKILL);
    }
    for (;;) {
        // Before the deadline this only looks, about once a millisecond; after the kill it blocks,
        // so the dead process is reaped and leaves no zombie.
        pid_t done = waitpid(pid, &status, *timedOut ? 0 : WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) {
            return status;
        }
        if (!*timedOut && Clock::now() >= deadline) {
            *timedOut = true;
            kill(pid, SIGKILL);
            continue;
        }
        if (!*timedOut) {
            usleep(1000);
        }
    }
}

} // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ProgramOptions& options) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        throw std::runtime_error("pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    SetUpDescriptors(&actions, options, out[1], err[1]);

    std::vector<std::string> argv{options.name.empty() ? program : options.name};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin"};
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());
    std::vector<char*> argvPointers = ArgumentPointers(argv);
    std::vector<char*> environmentPointers = ArgumentPointers(environment);

    pid_t pid;
    // posix_spawn returns the error number instead of setting errno, which is why rc goes to
    // strerror below.
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argvPointers.data(),
                         environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write ends must go before reading starts: while they are open the pipes never
    // report their end, and each run would last until the deadline.
    close(out[1]);
    close(err[1]);
    if (rc != 0) {
        close(out[0]);
        close(err[0]);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
    }
    auto deadline = Clock::now() + std::chrono::seconds(options.seconds);
    ProgramRun run;
    run.timedOut = !Collect(out[0], err[0], deadline, &run);
    int status = Wait(pid, deadline, &run.timedOut);
    if (WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status) && !run.timedOut) {
        run.signal = WTERMSIG(status);
    }
    return run;
}

// The pointers lead into the strings' own buffers, so the vector must not be changed while they
// are in use.
std::vector<char*> ArgumentPointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}
