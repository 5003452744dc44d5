/*
 * Stores the caller's code through the layer's own last-error setter.
 */
#include "platform/errors.h"
#include "platform/linux/internal/last_error.h"

extern "C" void WINAPI SetLastError(DWORD code) {
    StoreLastError(code);
}
