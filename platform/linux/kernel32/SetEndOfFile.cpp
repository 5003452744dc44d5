/*
 * Makes the file end at the descriptor's current position, cutting or extending it, once write
 * access has been checked.
 */
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linux/internal/handles.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/kernel/files.h"

extern "C" BOOL WINAPI SetEndOfFile(HANDLE file) {
    int fd = DescriptorOfHandle(file);
    if (fd < 0) {
        return FALSE;
    }
    int writes = DescriptorWrites(fd);
    // A negative answer settles nothing, so the descriptor's access mode decides; if that query
    // fails, writes becomes 1 and the calls below report the error.
    if (writes < 0) {
        long mode = kernel::Control(fd, kernel::ControlGetStatusFlags);
        writes = kernel::Failed(mode) || (mode & kernel::OpenAccessMask) != kernel::OpenRead;
    }
    if (writes == 0) {
        StoreLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    long long here;
    long result = kernel::Seek(fd, 0, kernel::SeekCurrent, &here);
    if (!kernel::Failed(result)) {
        result = kernel::Truncate(fd, here);
    }
    if (kernel::Failed(result)) {
        StoreKernelError(result);
        return FALSE;
    }
    return TRUE;
}
