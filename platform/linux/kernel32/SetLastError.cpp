#include "platform/errors.h"
#include "platform/linux/internal/failure_point.h"
#include "platform/linux/internal/last_error.h"

extern "C" void WINAPI SetLastError(DWORD code) {
    if (FailureDue("SetLastError")) {
        return; // the planned code stands in for the one asked
    }
    StoreLastError(code);
}
