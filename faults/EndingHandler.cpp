#include "faults/fault_handlers.h"

// Once the program's ending has begun, an interrupt is dropped: the
// interrupted code goes on, to the end the status already decided.
EXCEPTION_DISPOSITION EndingHandler(EXCEPTION_RECORD* record, void*, CONTEXT*, void*) {
    if ((record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) == 0 &&
        record->ExceptionCode == STATUS_CONTROL_C_EXIT) {
        return ExceptionContinueExecution;
    }
    return ExceptionContinueSearch;
}
