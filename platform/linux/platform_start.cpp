// The set-up before the program's entry.
#include "platform/linux/exception_dispatch.h"
#include "platform/linux/host.h"
#include "platform/linux/start.h"

#include <signal.h>
#include <stdio.h>
#include <unistd.h>

void PlatformStart(int argc, char** argv) {
    size_t length;
    if (!ComposeCommandLine(argc, argv, &length)) {
        // Windows refuses to start a process with a longer line.
        char message[128];
        int n = snprintf(message, sizeof message,
                         "encoder: command line of %zu characters is longer than %zu\n", length,
                         MaxCommandLine);
        if (n > 0) {
            ssize_t ignored = write(2, message, static_cast<size_t>(n));
            (void)ignored;
        }
        _exit(126);
    }
    // A write to a pipe nobody reads fails with ERROR_NO_DATA on Windows; it
    // must not end the process.
    signal(SIGPIPE, SIG_IGN);

    // ---- Exception set-up (signal handlers, alternate stack) goes here. ----
    StartExceptionDispatch();
}
