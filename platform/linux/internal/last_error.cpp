// The last error lives in the thread's block, where Windows keeps it.
#include "platform/linux/internal/last_error.h"

#include "platform/linux/internal/error_map.h"
#include "platform/linux/internal/thread_block.h"

void StoreLastError(DWORD code) {
    NtCurrentTeb()->LastErrorValue = code;
}

void StoreKernelError(long result) {
    StoreLastError(Win32ErrorOf(static_cast<int>(-result)));
}
