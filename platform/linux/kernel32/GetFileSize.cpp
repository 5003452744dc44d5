// GetFileSize.
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linux/internal/failure_point.h"
#include "platform/linux/internal/handles.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/kernel/files.h"

extern "C" DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh) {
    if (FailureDue("GetFileSize")) {
        return INVALID_FILE_SIZE;
    }
    int fd = DescriptorOfHandle(file);
    if (fd < 0) {
        return INVALID_FILE_SIZE;
    }
    kernel::FileStatus status;
    long result = kernel::FileStat(fd, &status);
    if (kernel::Failed(result)) {
        StoreKernelError(result);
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
