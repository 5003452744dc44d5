// The host's fault signals, caught on an alternate stack and dispatched.
#include "platform/linux/exception_dispatch.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Room for the handlers, the unwind's clean-ups and the program's end, with
// the thread's own stack used up; a guard page lies below it.
constexpr size_t AlternateStackSize = 64 * 1024;

constexpr int FaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGINT};

void OnHostSignal(int signal, siginfo_t* info, void* host) {
    // A fault signal sent by a process is no fault of this thread's code.
    if (signal != SIGINT && info->si_code <= 0) {
        DieBySignal(signal);
    }
    ucontext_t* interrupted = static_cast<ucontext_t*>(host);
    EXCEPTION_RECORD record;
    CONTEXT context;
    TranslateHostSignal(signal, info, interrupted, &record, &context);
    if (!DispatchException(&record, &context)) {
        DieBySignal(signal);
    }
    ContextToHost(&context, interrupted);
}

void StartAlternateStack() {
    long page = sysconf(_SC_PAGESIZE);
    size_t guard = page > 0 ? static_cast<size_t>(page) : 4096;
    void* area = mmap(nullptr, guard + AlternateStackSize, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) {
        return;
    }
    mprotect(area, guard, PROT_NONE);
    stack_t stack = {};
    stack.ss_sp = static_cast<char*>(area) + guard;
    stack.ss_size = AlternateStackSize;
    sigaltstack(&stack, nullptr);
}

// The top of the thread's stack, so that a bad access above it is not taken
// for an overflow.
void RecordStackBounds() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
        return;
    }
    void* low;
    size_t size;
    if (pthread_attr_getstack(&attributes, &low, &size) == 0) {
        NT_TIB* tib = &NtCurrentTeb()->Tib;
        tib->StackLimit = low;
        tib->StackBase = static_cast<char*>(low) + size;
    }
    pthread_attr_destroy(&attributes);
}

} // namespace

void StartExceptionDispatch(void) {
    RecordStackBounds();
    StartAlternateStack();
    struct sigaction action = {};
    action.sa_sigaction = OnHostSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // One dispatch at a time: an interrupt waits until a fault's is over.
    sigemptyset(&action.sa_mask);
    for (int signal : FaultSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    for (int signal : FaultSignals) {
        struct sigaction previous;
        // An interrupt the program was started to ignore stays ignored.
        if (signal == SIGINT && sigaction(SIGINT, nullptr, &previous) == 0 &&
            previous.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signal, &action, nullptr);
    }
}
