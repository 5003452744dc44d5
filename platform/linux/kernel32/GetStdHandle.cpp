/*
 * Turns a standard handle selector into the handle of descriptor 0, 1 or 2, once that descriptor
 * is found open; an unknown selector fails with INVALID_HANDLE_VALUE.
 */
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linux/internal/handles.h"
#include "platform/linux/internal/last_error.h"

extern "C" HANDLE WINAPI GetStdHandle(DWORD which) {
    int fd;
    switch (which) {
    case STD_INPUT_HANDLE:
        fd = 0;
        break;
    case STD_OUTPUT_HANDLE:
        fd = 1;
        break;
    case STD_ERROR_HANDLE:
        fd = 2;
        break;
    default:
        // Unlike the null result below, this failure stores an error code here.
        StoreLastError(ERROR_INVALID_HANDLE);
        return INVALID_HANDLE_VALUE;
    }
    // A process without this standard handle gets null, as on Windows.
    if (!StandardDescriptorOpen(fd)) {
        return nullptr;
    }
    return HandleOfDescriptor(fd);
}
