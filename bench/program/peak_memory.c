/* The peak resident memory of one run of a program, in kB, and the page
   faults it took after exec: the program is traced, stopped once exec is
   done and again as it exits; its VmHWM is read at the exit, and its minor
   and major faults (/proc/PID/stat) at both stops, so that what exec itself
   faulted in does not count. (A parent's rusage would also count the memory
   and faults of the child before exec.) Prints "KB FAULTS".
     peak_memory PROGRAM ARGS... */
#define _GNU_SOURCE
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

/* Minor plus major faults of a stopped process so far. */
static long faults(pid_t pid) {
    char path[64], text[1024];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* file = fopen(path, "r");
    size_t n = file != NULL ? fread(text, 1, sizeof text - 1, file) : 0;
    if (file != NULL) {
        fclose(file);
    }
    text[n] = 0;
    /* The fields after the command's closing bracket: state is the 3rd,
       minflt the 10th and majflt the 12th. */
    char* after = strrchr(text, ')');
    long minor = 0, major = 0;
    if (after == NULL || sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %ld %*u %ld", &minor,
                                &major) != 2) {
        return -1;
    }
    return minor + major;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: peak_memory PROGRAM ARGS...\n");
        return 2;
    }
    pid_t pid = fork();
    if (pid == 0) {
        ptrace(PTRACE_TRACEME, 0, NULL, NULL);
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status;
    waitpid(pid, &status, 0); /* stopped at exec */
    long atExec = faults(pid), atExit = -1;
    ptrace(PTRACE_SETOPTIONS, pid, NULL, (void*)PTRACE_O_TRACEEXIT);
    long peak = -1;
    for (;;) {
        ptrace(PTRACE_CONT, pid, NULL, NULL);
        if (waitpid(pid, &status, 0) < 0 || WIFEXITED(status) || WIFSIGNALED(status)) {
            break;
        }
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            atExit = faults(pid);
            char path[64], line[256];
            snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
            FILE* file = fopen(path, "r");
            while (file != NULL && fgets(line, sizeof line, file) != NULL) {
                if (strncmp(line, "VmHWM:", 6) == 0) {
                    sscanf(line + 6, "%ld", &peak);
                }
            }
            if (file != NULL) {
                fclose(file);
            }
        }
    }
    printf("%ld %ld\n", peak, atExit - atExec);
    return peak < 0 || atExec < 0 || atExit < 0;
}
