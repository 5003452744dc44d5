/* The peak resident memory of one run of a program, in kB: the program is
   traced and stopped as it exits, and its VmHWM read then. (A parent's
   rusage would also count the memory the child had before exec.)
     peak_memory PROGRAM ARGS... */
#define _GNU_SOURCE
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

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
    ptrace(PTRACE_SETOPTIONS, pid, NULL, (void*)PTRACE_O_TRACEEXIT);
    long peak = -1;
    for (;;) {
        ptrace(PTRACE_CONT, pid, NULL, NULL);
        if (waitpid(pid, &status, 0) < 0 || WIFEXITED(status) || WIFSIGNALED(status)) {
            break;
        }
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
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
    printf("%ld\n", peak);
    return peak < 0;
}
