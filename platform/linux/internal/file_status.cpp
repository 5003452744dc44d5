/*
 * Turns a failed status call into false and the thread's last error.
 */
#include "platform/linux/internal/file_status.h"

#include "platform/linux/internal/last_error.h"
#include "platform/linux/kernel/files.h"

bool StatDescriptor(int fd, kernel::FileStatus* status) {
    long result = kernel::FileStat(fd, status);
    if (kernel::Failed(result)) {
        // StoreKernelError takes the raw negative result and flips its sign itself.
        StoreKernelError(result);
        return false;
    }
    return true;
}
