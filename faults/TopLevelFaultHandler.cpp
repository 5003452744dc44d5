#include "core/program_state.h"
#include "core/termination.h"
#include "faults/fault_frame.h"

// The number of an unhandled language exception; it has no error kind.
static constexpr Int32 LanguageExceptionNumber = 217;

// Unwinds every registration above the frame, running their clean-ups;
// execution goes on right after the call.
static void UnwindTo(void* registration, EXCEPTION_RECORD* record) {
    RtlUnwind(registration, &&unwound, record, nullptr);
unwound:
    return;
}

EXCEPTION_DISPOSITION TopLevelFaultHandler(EXCEPTION_RECORD* record, void* registration, CONTEXT*,
                                           void*) {
    if ((record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0) {
        return ExceptionContinueSearch;
    }
    if (record->ExceptionCode != LanguageExceptionCode) {
        Int32 kind = MapOsFault(record->ExceptionCode);
        if (kind == 0) {
            return ExceptionContinueSearch;
        }
        UnwindTo(registration, record);
        ResetFpu();
        RaiseRuntimeError(kind, reinterpret_cast<Address>(record->ExceptionAddress));
    }
    UnwindTo(registration, record);
    // A language exception raised without its address has no place to name.
    Address location = record->NumberParameters >= 1 ? record->ExceptionInformation[0] : 0;
    TerminateAt(LanguageExceptionNumber, location);
}
