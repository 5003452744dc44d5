// GetFileSize.
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linux/failure_point.h"
#include "platform/linux/handles.h"
#include "platform/linux/host.h"

#include <stdint.h>
#include <sys/stat.h>

extern "C" DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh) {
    if (FailureDue("GetFileSize")) {
        return INVALID_FILE_SIZE;
    }
    int fd = DescriptorOfHandle(file);
    if (fd < 0) {
        return INVALID_FILE_SIZE;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        StoreHostError();
        return INVALID_FILE_SIZE;
    }
    uint64_t size = static_cast<uint64_t>(st.st_size);
    DWORD low = static_cast<DWORD>(size & 0xFFFFFFFFu);
    // Without sizeHigh the upper half is lost unannounced: a file of 0x100000005 bytes returns 5.
    if (sizeHigh != nullptr) {
        *sizeHigh = static_cast<DWORD>(size >> 32);
    }
    // A file of 4,294,967,295 bytes has this low half too, so a caller that gets it must look at
    // the last error to know.
    if (low == INVALID_FILE_SIZE) {
        StoreLastError(ERROR_SUCCESS); // tells this size from a failure
    }
    return low;
}
