// GetLastError: the value lives in the thread's block.
#include "platform/errors.h"
#include "platform/linux/internal/thread_block.h"

extern "C" DWORD WINAPI GetLastError(void) {
    return NtCurrentTeb()->LastErrorValue;
}
