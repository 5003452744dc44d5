#include "faults/fault_frame.h"
#include "faults/fault_handlers.h"
#include "support/fpu.h"
#include "support/runtime_error.h"

// The number of an unhandled language exception; it has no error kind.
static constexpr Int32 LanguageExceptionNumber = 217;

// Unwinds every registration above the frame, running their clean-ups. The
// unwind goes on at the point right after its call, which only the call
// itself can name: the platform resumes there with the stack as the call
// left it. That point is pushed relative to the code around it, so the code
// needs no relocation wherever it is loaded.
static void UnwindTo(void* registration, EXCEPTION_RECORD* record) {
    asm volatile("pushl $0\n\t"
                 "pushl %1\n\t"
                 "call 2f\n"
                 "2:\n\t"
                 "addl $1f-2b, (%%esp)\n\t"
                 "pushl %0\n\t"
                 "call *%2\n"
                 "1:"
                 :
                 : "r"(registration), "r"(record), "r"(&RtlUnwind)
                 : "eax", "ecx", "edx", "memory", "cc");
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
