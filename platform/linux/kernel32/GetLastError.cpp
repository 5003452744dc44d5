// GetLastError: the value lives in the thread's block.
#include "platform/errors.h"
#include "platform/linux/internal/failure_point.h"
#include "platform/linux/internal/thread_block.h"

extern "C" DWORD WINAPI GetLastError(void) {
    // A planned failure has already stored the code this call reports.
    FailureDue("GetLastError");
    return NtCurrentTeb()->LastErrorValue;
}
