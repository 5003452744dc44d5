/* Paired wall time of two programs: runs A and B in turn, RUNS times each
   (after WARMUP pairs), each started with vfork and execv and waited for,
   and prints the median time of each in microseconds, the median of the
   per-pair ratios A/B and the lower and upper quartiles of those ratios.
   With --new FILE, FILE is removed before every run (outside the timing),
   so that each run creates it anew; without, a run finds the file the run
   before it wrote and replaces it.
     paired_time [--new FILE] RUNS WARMUP A-ARGS... -- B-ARGS... */
#define _GNU_SOURCE
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static const char* fresh; /* removed before each run, or null */

static double run(char** argv) {
    struct timespec start, end;
    if (fresh != NULL && unlink(fresh) != 0 && errno != ENOENT) {
        perror("paired_time: unlink");
        exit(1);
    }
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = vfork();
    if (pid == 0) {
        execv(argv[0], argv);
        _exit(127);
    }
    int status;
    waitpid(pid, &status, 0);
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) {
        fprintf(stderr, "paired_time: %s did not run\n", argv[0]);
        exit(1);
    }
    return (end.tv_sec - start.tv_sec) * 1e6 + (end.tv_nsec - start.tv_nsec) / 1e3;
}

static int compare(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static double median(double* values, int n) {
    qsort(values, n, sizeof *values, compare);
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/* The value below which a fraction of the sorted values lie. */
static double quantile(const double* sorted, int n, double fraction) {
    return sorted[(int)(fraction * (n - 1) + 0.5)];
}

int main(int argc, char** argv) {
    if (argc > 2 && strcmp(argv[1], "--new") == 0) {
        fresh = argv[2];
        argc -= 2;
        argv += 2;
    }
    if (argc < 6) {
        fprintf(stderr, "usage: paired_time [--new FILE] RUNS WARMUP A-ARGS... -- B-ARGS...\n");
        return 2;
    }
    int runs = atoi(argv[1]), warmup = atoi(argv[2]);
    char** a = argv + 3;
    char** b = a;
    while (*b != NULL && strcmp(*b, "--") != 0) {
        ++b;
    }
    if (*b == NULL) {
        return 2;
    }
    *b++ = NULL;
    double* ta = malloc(sizeof(double) * runs);
    double* tb = malloc(sizeof(double) * runs);
    double* ratio = malloc(sizeof(double) * runs);
    for (int i = 0; i < warmup; ++i) {
        run(a);
        run(b);
    }
    for (int i = 0; i < runs; ++i) {
        /* Alternate which goes first, so neither always follows the other. */
        if (i % 2 == 0) {
            ta[i] = run(a);
            tb[i] = run(b);
        } else {
            tb[i] = run(b);
            ta[i] = run(a);
        }
        ratio[i] = ta[i] / tb[i];
    }
    double ma = median(ta, runs), mb = median(tb, runs), mr = median(ratio, runs);
    printf("%.1f %.1f %.3f %.3f %.3f\n", ma, mb, mr, quantile(ratio, runs, 0.25),
           quantile(ratio, runs, 0.75));
    return 0;
}
