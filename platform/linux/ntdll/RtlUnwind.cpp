// RtlUnwind: every registration above the target has its handler called as
// unwinding and is removed; then the call returns.
#include "platform/linux/internal/dispatch_exception.h"
#include "platform/linux/internal/thread_block.h"
#include "platform/linux/internal/unhandled.h"

namespace {

// The target must be in the chain, and every link up to it sound: an unwind
// that ran past a missing target would run the clean-ups of live frames.
bool ChainReaches(EXCEPTION_REGISTRATION_RECORD* link, EXCEPTION_REGISTRATION_RECORD* target) {
    for (; link != target; link = link->Next) {
        if (link == EXCEPTION_CHAIN_END || !IsSoundRegistration(link)) {
            return false;
        }
    }
    return true;
}

} // namespace

// The unwind always goes on right after its call, which is the only target
// the runtime asks for; targetIp is kept in the context the handlers see.
// The runtime unwinds with the exception's record: without one the call is
// a bad parameter, and the process ends, unhandled, before any clean-up.
extern "C" void WINAPI RtlUnwind(LPVOID targetFrame, LPVOID targetIp, EXCEPTION_RECORD* record,
                                 LPVOID returnValue) {
    if (record == nullptr) {
        DieBySignal(SignalForCode(STATUS_INVALID_PARAMETER));
    }
    EXCEPTION_REGISTRATION_RECORD* target = static_cast<EXCEPTION_REGISTRATION_RECORD*>(
        targetFrame != nullptr ? targetFrame : EXCEPTION_CHAIN_END);
    record->ExceptionFlags |=
        EXCEPTION_UNWINDING | (targetFrame == nullptr ? EXCEPTION_EXIT_UNWIND : 0);

    CONTEXT context = {};
    context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
    context.Eip = reinterpret_cast<DWORD>(targetIp);
    context.Eax = reinterpret_cast<DWORD>(returnValue);
    context.Ebp = *static_cast<DWORD*>(__builtin_frame_address(0));

    EXCEPTION_REGISTRATION_RECORD** head = &NtCurrentTeb()->Tib.ExceptionList;
    if (!ChainReaches(*head, target)) {
        DieBySignal(SignalForCode(record->ExceptionCode));
    }
    while (*head != target) {
        EXCEPTION_REGISTRATION_RECORD* link = *head;
        EXCEPTION_REGISTRATION_RECORD* dispatcherContext = link;
        // The registration goes whatever its handler answers.
        link->Handler(record, link, &context, &dispatcherContext);
        *head = link->Next;
    }
}
