// The programs ask without a high part; asking with one is a bad
// parameter. A size the low part alone does not carry is refused: its low
// part would pass for another size, and 4 GiB - 1 for a failure.
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linux/internal/file_status.h"
#include "platform/linux/internal/handles.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/kernel/files.h"

extern "C" DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh) {
    int fd = DescriptorOfHandle(file);
    if (fd < 0) {
        return INVALID_FILE_SIZE;
    }
    if (sizeHigh != nullptr) {
        StoreLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_SIZE;
    }
    kernel::FileStatus status;
    if (!StatDescriptor(fd, &status)) {
        return INVALID_FILE_SIZE;
    }
    if (status.size >= static_cast<long long>(INVALID_FILE_SIZE)) {
        StoreLastError(ERROR_FILE_TOO_LARGE);
        return INVALID_FILE_SIZE;
    }
    return static_cast<DWORD>(status.size);
}
