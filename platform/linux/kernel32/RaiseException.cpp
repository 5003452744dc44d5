// RaiseException: a software exception through the same dispatcher.
#include "platform/linux/internal/dispatch_exception.h"
#include "platform/linux/internal/unhandled.h"

extern "C" void WINAPI RaiseException(DWORD code, DWORD flags, DWORD count,
                                      const ULONG_PTR* arguments) {
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = code;
    record.ExceptionFlags = flags & EXCEPTION_NONCONTINUABLE;
    record.ExceptionAddress = __builtin_return_address(0);
    if (arguments != nullptr) {
        // The record holds at most EXCEPTION_MAXIMUM_PARAMETERS.
        record.NumberParameters =
            count < EXCEPTION_MAXIMUM_PARAMETERS ? count : EXCEPTION_MAXIMUM_PARAMETERS;
        for (DWORD i = 0; i < record.NumberParameters; ++i) {
            record.ExceptionInformation[i] = arguments[i];
        }
    }
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_CONTROL;
    context.Eip = reinterpret_cast<DWORD>(__builtin_return_address(0));
    context.Ebp = *static_cast<DWORD*>(__builtin_frame_address(0));
    // The caller's stack pointer once the call has returned: past the saved
    // frame pointer, the return address and the four arguments it pops.
    context.Esp = reinterpret_cast<DWORD>(__builtin_frame_address(0)) + 8 + 16;
    if (DispatchException(&record, &context)) {
        return;
    }
    DieBySignal(SignalForCode(code));
}
