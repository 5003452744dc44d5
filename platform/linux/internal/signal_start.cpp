// The host's fault signals, caught on an alternate stack and dispatched.
#include "platform/linux/internal/signal_start.h"
#include "platform/linux/internal/dispatch_exception.h"
#include "platform/linux/internal/exception_i386.h"
#include "platform/linux/internal/exception_translate.h"
#include "platform/linux/internal/interrupt_hold.h"
#include "platform/linux/internal/unhandled.h"
#include "platform/linux/kernel/memory.h"
#include "platform/linux/kernel/signals.h"

// Handlers return through this, which hands the saved context back to the
// kernel (the layer has no C library to lend it one).
extern "C" void PlatformSignalReturn(void);
KERNEL_SIGNAL_RESTORER(PlatformSignalReturn);

namespace {

// Room for the handlers, the unwind's clean-ups and the program's end, with
// the thread's own stack used up. Its pages are touched only when a handler
// runs. The link places it right above the code or the read-only data
// (program_layout.ld, signal_stack.ld), so the page below it cannot be
// written: a handler that outgrows the stack faults instead of overwriting
// the program's data.
constexpr SIZE_T AlternateStackSize = 64 * 1024;
[[gnu::section(".bss.signal_stack")]] alignas(
    kernel::PageSize) char alternateStack[AlternateStackSize];

// The fault signals caught from the start. SIGTRAP is caught only once an
// interrupt is held, for its single steps (StartStepTraps): otherwise the
// processor raises it only for a breakpoint or a step the program set
// itself, exceptions no handler of the programs takes, which end the process
// by SIGTRAP whether it is caught or not; not catching it saves the start a
// call.
constexpr int FaultSignals[] = {kernel::SignalSegment, kernel::SignalBus, kernel::SignalFloat,
                                kernel::SignalIllegal};

// The interrupt's action before the layer's: rt_sigaction writes it here as
// part of the call that installs the handler, so an interrupt that comes
// before SIG_IGN is put back already finds it.
kernel::SignalAction interruptBefore;

void OnHostSignal(int signal, kernel::SignalInfo* info, void* host) {
    // An interrupt the parent started the program to ignore is dropped.
    if (signal == kernel::SignalInterrupt && interruptBefore.handler == kernel::HandlerIgnore) {
        return;
    }
    // A fault signal sent by a process is no fault of this thread's code.
    if (signal != kernel::SignalInterrupt && info->code <= 0) {
        DieBySignal(signal);
    }
    kernel::UserContext* interrupted = static_cast<kernel::UserContext*>(host);
    // An interrupt inside held code waits until that code is done.
    signal = HeldSignal(signal, interrupted);
    if (signal == 0) {
        return;
    }
    EXCEPTION_RECORD record;
    CONTEXT context;
    TranslateHostSignal(signal, info, interrupted, &record, &context);
    if (!DispatchException(&record, &context)) {
        DieBySignal(signal);
    }
    ContextToHost(&context, interrupted);
}

void StartAlternateStack() {
    kernel::SignalStack stack = {alternateStack, 0, AlternateStackSize};
    kernel::SetSignalStack(&stack);
}

// Every fault signal, SIGTRAP included.
kernel::SignalSet AllFaults() {
    kernel::SignalSet faults = {};
    for (int signal : FaultSignals) {
        kernel::AddSignal(&faults, signal);
    }
    kernel::AddSignal(&faults, kernel::SignalTrap);
    return faults;
}

// The action of every signal the layer catches: OnHostSignal on the
// alternate stack, one dispatch at a time (an interrupt waits until a
// fault's is over).
kernel::SignalAction HostAction() {
    kernel::SignalAction action = {};
    action.handler = reinterpret_cast<unsigned long>(OnHostSignal);
    action.flags = kernel::ActionInfo | kernel::ActionOnStack | kernel::ActionRestorer;
    action.restorer = reinterpret_cast<unsigned long>(PlatformSignalReturn);
    action.mask = AllFaults();
    kernel::AddSignal(&action.mask, kernel::SignalInterrupt);
    return action;
}

bool stepTrapsCaught;

} // namespace

bool StartStepTraps(void) {
    if (!stepTrapsCaught) {
        kernel::SignalAction action = HostAction();
        stepTrapsCaught =
            !kernel::Failed(kernel::SetSignalAction(kernel::SignalTrap, &action, nullptr));
    }
    return stepTrapsCaught;
}

void StartExceptionDispatch(void) {
    StartAlternateStack();
    kernel::SignalAction action = HostAction();
    kernel::SignalSet faults = AllFaults();
    // A handler the kernel refuses (or an alternate stack it refuses) is not
    // fatal to the start: the program runs, and that kind of fault is left
    // to the host's default action, as an exception outside the table is.
    for (int signal : FaultSignals) {
        kernel::SetSignalAction(signal, &action, nullptr);
    }
    // An interrupt the program was started to ignore stays ignored: the
    // previous action comes back with the same call and is put back at once;
    // the handler drops one that comes in between.
    if (!kernel::Failed(
            kernel::SetSignalAction(kernel::SignalInterrupt, &action, &interruptBefore)) &&
        interruptBefore.handler == kernel::HandlerIgnore) {
        kernel::SetSignalAction(kernel::SignalInterrupt, &interruptBefore, nullptr);
    }
    // A write to a pipe nobody reads fails with ERROR_NO_DATA on Windows, and
    // a write past the file-size limit fails too (EFBIG, ERROR_FILE_TOO_LARGE):
    // neither may end the process. Blocked, SIGPIPE and SIGXFSZ stay pending
    // and the write fails with EPIPE or EFBIG. A parent may have blocked the
    // fault signals before starting the program; blocked, a fault would kill
    // the process without a report, so they are unblocked, with a second call
    // only then. Every other signal stays as the parent chose: an interrupt
    // it blocked stays blocked.
    kernel::SignalSet writes = {};
    kernel::AddSignal(&writes, kernel::SignalPipe);
    kernel::AddSignal(&writes, kernel::SignalFileSize);
    kernel::SignalSet inherited = {};
    kernel::SetSignalMask(kernel::MaskBlock, &writes, &inherited);
    if (kernel::SharesSignal(inherited, faults)) {
        kernel::SetSignalMask(kernel::MaskUnblock, &faults, nullptr);
    }
}
