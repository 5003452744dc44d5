// The dispatcher: the registrations see the exception newest first.
#include "platform/linux/internal/dispatch_exception.h"
#include "platform/linux/internal/thread_block.h"

bool IsSoundRegistration(const EXCEPTION_REGISTRATION_RECORD* link) {
    return link != nullptr && (reinterpret_cast<ULONG_PTR>(link) & 3) == 0 &&
           link->Handler != nullptr;
}

bool DispatchException(EXCEPTION_RECORD* record, CONTEXT* context) {
    NT_TIB* tib = &NtCurrentTeb()->Tib;
    for (EXCEPTION_REGISTRATION_RECORD* link = tib->ExceptionList; link != EXCEPTION_CHAIN_END;
         link = link->Next) {
        // A broken link would send the search through garbage: it ends here,
        // and the exception counts as unhandled.
        if (!IsSoundRegistration(link)) {
            record->ExceptionFlags |= EXCEPTION_STACK_INVALID;
            return false;
        }
        EXCEPTION_REGISTRATION_RECORD* dispatcherContext = link;
        EXCEPTION_DISPOSITION disposition =
            link->Handler(record, link, context, &dispatcherContext);
        if (disposition == ExceptionContinueExecution) {
            // What cannot go on is not resumed: the process ends instead.
            return (record->ExceptionFlags & EXCEPTION_NONCONTINUABLE) == 0;
        }
        if (disposition != ExceptionContinueSearch) {
            return false;
        }
    }
    return false;
}
