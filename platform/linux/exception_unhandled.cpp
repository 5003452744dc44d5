// The end of an exception that no handler took.
#include "platform/linux/exception_dispatch.h"

#include <unistd.h>

// Ends the process by the signal itself, so that its parent sees which one it was. The default
// action goes in before the raise, or an installed handler would run again.
void DieBySignal(int signal) {
    struct sigaction host = {};
    host.sa_handler = SIG_DFL;
    sigemptyset(&host.sa_mask);
    sigaction(signal, &host, nullptr);
    sigset_t pending;
    sigemptyset(&pending);
    sigaddset(&pending, signal);
    // Inside its own handler the signal is blocked, and a raise would merely leave it pending.
    sigprocmask(SIG_UNBLOCK, &pending, nullptr);
    raise(signal);
    // Only a signal whose default is to be ignored comes back here.
    _exit(128 + signal);
}

// Follows what Linux sends for the same faults: overflow, bounds and privileged-instruction traps
// arrive as SIGSEGV. A code not listed ends as an abort.
int SignalForCode(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_STACK_OVERFLOW:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
        return SIGSEGV;
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
        return SIGFPE;
    case EXCEPTION_ILLEGAL_INSTRUCTION:
        return SIGILL;
    case EXCEPTION_BREAKPOINT:
    case EXCEPTION_SINGLE_STEP:
        return SIGTRAP;
    case STATUS_CONTROL_C_EXIT:
        return SIGINT;
    default:
        return SIGABRT;
    }
}
