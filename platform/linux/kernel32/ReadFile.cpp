#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/internal/transfer.h"
#include "platform/linux/kernel/errors.h"
#include "platform/linux/kernel/files.h"

// A descriptor another holder made non-blocking is waited on until it has
// bytes (or its end), as a Win32 read of a pipe waits.
extern "C" BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read,
                                OVERLAPPED* overlapped) {
    int fd = TransferDescriptor(file, read, overlapped);
    if (fd < 0) {
        return FALSE;
    }
    long n;
    do {
        n = kernel::Read(fd, buffer, count < LargestTransfer ? count : LargestTransfer);
    } while (n == -kernel::ErrorInterrupted ||
             (n == -kernel::ErrorWouldBlock && WaitUntilReady(fd, false)));
    if (kernel::Failed(n)) {
        StoreTransferError(fd, n);
        return FALSE;
    }
    if (read != nullptr) {
        *read = static_cast<DWORD>(n);
    }
    return TRUE;
}
