/*
 * Starts a program in a forked child, gathers its standard output and standard error through two
 * pipes until both reach end of file, then waits for the child to end. One deadline, set after the
 * fork, bounds both the reading and the waiting. Text goes into the result as it arrives; the exit
 * status or signal is filled in last, from what waitpid stored.
 */
#include "failure/bounded_run.h"

#include <cerrno>
#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The pointers refer into the strings themselves, so the vector passed in must outlive the result
// and stay unchanged. The closing null marks the end of the list for execve.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

BoundedRun RunBounded(const std::string& program, const std::vector<std::string>& arguments,
                      const BoundedOptions& options) {
    // Both lists are built before the fork, because allocating memory in the child is not
    // async-signal-safe.
    std::vector<std::string> argv{options.name.empty() ? program : options.name};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = options.environment;
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> environmentPointers = Pointers(environment);

    BoundedRun run;
    int out[2], err[2];
    // Close-on-exec keeps the pipe ends themselves out of the new program; the copies dup2 makes
    // as 1 and 2 do not carry the flag and stay open.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        run.errors = "pipe failed";
        return run;
    }
    pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) {
            _exit(127);
        }
        execve(program.c_str(), argvPointers.data(), environmentPointers.data());
        _exit(127);
    }
    // While the parent held a write end, its reads would never see end of file.
    close(out[1]);
    close(err[1]);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.seconds);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.output, &run.errors};
    int open = 2;
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        int ready = poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A finished stream has descriptor -1, which poll ignores. A hang-up leads to a read
            // as well, since buffered text may remain before the 0 that ends the stream.
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                char chunk[4096];
                ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
                if (n > 0) {
                    sinks[i]->append(chunk, static_cast<size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    close(fds[i].fd);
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
    // The pipes close at exit; a process that closed them early and hangs
    // is still bounded by the deadline.
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) {
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(1000);
    }
    // A run killed at the deadline keeps signal 0, so timedOut alone marks it.
    if (WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status) && !run.timedOut) {
        run.signal = WTERMSIG(status);
    }
    return run;
}
