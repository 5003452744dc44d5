// GetFileSize.
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linux/internal/file_status.h"
#include "platform/linux/internal/handles.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/kernel/files.h"

extern "C" DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh) {
    int fd = CallDescriptor("GetFileSize", file);
    if (fd < 0) {
        return INVALID_FILE_SIZE;
    }
    kernel::FileStatus status;
    if (!StatDescriptor(fd, &status)) {
        return INVALID_FILE_SIZE;
    }
    unsigned long long size = static_cast<unsigned long long>(status.size);
    DWORD low = static_cast<DWORD>(size & 0xFFFFFFFFu);
    if (sizeHigh != nullptr) {
        *sizeHigh = static_cast<DWORD>(size >> 32);
    }
    if (low == INVALID_FILE_SIZE) {
        StoreLastError(ERROR_SUCCESS); // tells this size from a failure
    }
    return low;
}
