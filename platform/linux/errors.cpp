// The thread's last-error code.
#include "platform/errors.h"
#include "platform/linux/failure_point.h"
#include "platform/linux/host.h"

#include <errno.h>

namespace {
thread_local DWORD lastError = ERROR_SUCCESS;
}

void StoreLastError(DWORD code) {
    lastError = code;
}

void StoreHostError(void) {
    lastError = Win32ErrorOf(errno);
}

extern "C" DWORD WINAPI GetLastError(void) {
    // A planned failure has already stored the code this call reports.
    FailureDue("GetLastError");
    return lastError;
}

extern "C" void WINAPI SetLastError(DWORD code) {
    if (FailureDue("SetLastError")) {
        return; // the planned code stands in for the one asked
    }
    lastError = code;
}
