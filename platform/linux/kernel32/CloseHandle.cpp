#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linux/internal/handles.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/kernel/errors.h"
#include "platform/linux/kernel/files.h"

extern "C" BOOL WINAPI CloseHandle(HANDLE object) {
    int fd = DescriptorOfHandle(object);
    if (fd < 0) {
        return FALSE;
    }
    if (fd < 3) {
        // Keep the number taken, so a later file never becomes a standard handle.
        ReleaseStandardDescriptor(fd);
        return TRUE;
    }
    ForgetDescriptor(fd);
    // The descriptor is freed even when close reports an error, but an error
    // (such as EIO on a network file) can mean written data was lost.
    long result = kernel::Close(fd);
    if (kernel::Failed(result) && result != -kernel::ErrorInterrupted) {
        StoreKernelError(result);
        return FALSE;
    }
    return TRUE;
}
