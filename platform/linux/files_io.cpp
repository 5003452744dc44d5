// ReadFile and WriteFile.
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linux/failure_point.h"
#include "platform/linux/handles.h"
#include "platform/linux/host.h"
#include "platform/linux/kernel/errors.h"
#include "platform/linux/kernel/files.h"

namespace {

// The most one host call moves: a signed result must hold the count.
constexpr DWORD LargestTransfer = 1u << 30;

// EBADF for a descriptor the layer opened means it was not opened for this
// direction, which Windows reports as access denied. A descriptor it did not
// open (a standard one) may also have been closed under the process.
void StoreTransferError(int fd, long result) {
    if (result != -kernel::ErrorBadDescriptor) {
        StoreKernelError(result);
        return;
    }
    bool closed = DescriptorWrites(fd) < 0 &&
                  kernel::Failed(kernel::Control(fd, kernel::ControlGetDescriptorFlags));
    StoreLastError(closed ? ERROR_INVALID_HANDLE : ERROR_ACCESS_DENIED);
}

// What ReadFile and WriteFile do first: clear the caller's count, give the
// failure switch its turn, refuse overlapped transfers and find the
// descriptor. Returns it, or -1 with the last error set.
int TransferDescriptor(const char* function, HANDLE file, LPDWORD count, OVERLAPPED* overlapped) {
    if (count != nullptr) {
        *count = 0;
    }
    if (FailureDue(function)) {
        return -1;
    }
    if (overlapped != nullptr) {
        StoreLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return DescriptorOfHandle(file);
}

} // namespace

extern "C" BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read,
                                OVERLAPPED* overlapped) {
    int fd = TransferDescriptor("ReadFile", file, read, overlapped);
    if (fd < 0) {
        return FALSE;
    }
    long n;
    do {
        n = kernel::Read(fd, buffer, count < LargestTransfer ? count : LargestTransfer);
    } while (n == -kernel::ErrorInterrupted);
    if (kernel::Failed(n)) {
        StoreTransferError(fd, n);
        return FALSE;
    }
    if (read != nullptr) {
        *read = static_cast<DWORD>(n);
    }
    return TRUE;
}

// Writes every byte or fails: a partial write is carried on until the whole
// count is out or the host reports an error. A write past the file-size
// limit fails with ERROR_FILE_TOO_LARGE (the platform ignores SIGXFSZ).
extern "C" BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written,
                                 OVERLAPPED* overlapped) {
    int fd = TransferDescriptor("WriteFile", file, written, overlapped);
    if (fd < 0) {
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
