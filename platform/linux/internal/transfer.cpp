// What ReadFile and WriteFile share.
#include "platform/linux/internal/transfer.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linux/internal/handles.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/kernel/errors.h"
#include "platform/linux/kernel/files.h"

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

// What ReadFile and WriteFile do first: clear the caller's count, refuse
// overlapped transfers and find the descriptor. Returns it, or -1 with the
// last error set.
int TransferDescriptor(HANDLE file, LPDWORD count, OVERLAPPED* overlapped) {
    if (count != nullptr) {
        *count = 0;
    }
    if (overlapped != nullptr) {
        StoreLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return DescriptorOfHandle(file);
}

bool WaitUntilReady(int fd, bool writing) {
    kernel::PollEntry entry = {fd, writing ? kernel::PollOut : kernel::PollIn, 0};
    long result;
    do {
        result = kernel::Poll(&entry, 1, -1);
    } while (result == -kernel::ErrorInterrupted);
    if (kernel::Failed(result)) {
        StoreKernelError(result);
        return false;
    }
    return true;
}
