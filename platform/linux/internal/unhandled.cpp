// The end of an exception that no handler took.
#include "platform/linux/internal/unhandled.h"
#include "platform/linux/kernel/process.h"
#include "platform/linux/kernel/signals.h"

// An exception code maps to the signal Linux would raise for the same fault, and the process then
// dies by a signal, so a waiting parent sees a signal death and not an exit status. The default
// action must be back before the signal is sent, or an installed handler would catch it again.
void DieBySignal(int signal) {
    kernel::SignalAction host = {};
    host.handler = kernel::HandlerDefault;
    kernel::SetSignalAction(signal, &host, nullptr);
    // A signal is normally blocked while its own handler runs; left blocked, it would stay pending
    // and the exit below would run instead.
    kernel::SignalSet pending = {};
    kernel::AddSignal(&pending, signal);
    kernel::SetSignalMask(kernel::MaskUnblock, &pending, nullptr);
    kernel::SignalThread(kernel::ProcessId(), kernel::ThreadId(), signal);
    // Only a signal whose default is to be ignored comes back here.
    kernel::ExitGroup(128 + signal);
}

int SignalForCode(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_STACK_OVERFLOW:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    // Linux reports the i386 overflow and bounds traps, and privileged instructions, as SIGSEGV,
    // not SIGFPE.
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
        return kernel::SignalSegment;
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
        return kernel::SignalFloat;
    case EXCEPTION_ILLEGAL_INSTRUCTION:
        return kernel::SignalIllegal;
    case EXCEPTION_BREAKPOINT:
    case EXCEPTION_SINGLE_STEP:
        return kernel::SignalTrap;
    case STATUS_CONTROL_C_EXIT:
        return kernel::SignalInterrupt;
    // Codes with no case above, such as a program's own, end as an abort.
    default:
        return kernel::SignalAbort;
    }
}
