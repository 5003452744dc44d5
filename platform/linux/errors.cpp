// GetLastError and SetLastError: the value lives in the thread's block.
#include "platform/errors.h"
#include "platform/linux/failure_point.h"
#include "platform/linux/host.h"
#include "platform/linux/thread_block.h"

extern "C" DWORD WINAPI GetLastError(void) {
    // A planned failure has already stored the code this call reports.
    FailureDue("GetLastError");
    return NtCurrentTeb()->LastErrorValue;
}

extern "C" void WINAPI SetLastError(DWORD code) {
    if (FailureDue("SetLastError")) {
        return; // the planned code stands in for the one asked
    }
    StoreLastError(code);
}
