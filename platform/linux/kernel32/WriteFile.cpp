#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linux/internal/handles.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/internal/transfer.h"
#include "platform/linux/kernel/errors.h"
#include "platform/linux/kernel/files.h"

// Writes every byte or fails: a partial write is carried on until the whole
// count is out or the host reports an error. A write past the file-size
// limit fails with ERROR_FILE_TOO_LARGE (the layer blocks SIGXFSZ at start). A
// descriptor another holder made non-blocking is waited on until it takes
// more, as a Win32 write to a pipe waits.
extern "C" BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written,
                                 OVERLAPPED* overlapped) {
    int fd = TransferDescriptor(file, written, overlapped);
    if (fd < 0) {
        return FALSE;
    }
    if (DescriptorWrites(fd) == 0) {
        // Opened for reading (a file replaced for reading has a descriptor
        // that could write).
        StoreLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const char* next = static_cast<const char*>(buffer);
    DWORD done = 0;
    while (done < count) {
        DWORD part = count - done < LargestTransfer ? count - done : LargestTransfer;
        long n = kernel::Write(fd, next + done, part);
        if (n == -kernel::ErrorInterrupted) {
            continue;
        }
        if (n == -kernel::ErrorWouldBlock && WaitUntilReady(fd, true)) {
            continue;
        }
        if (kernel::Failed(n)) {
            StoreTransferError(fd, n);
            break;
        }
        if (n == 0) {
            // Nothing moved and no error: the device takes no more.
            StoreLastError(ERROR_DISK_FULL);
            break;
        }
        done += static_cast<DWORD>(n);
    }
    if (written != nullptr) {
        *written = done;
    }
    return done == count;
}
