#include "platform/linux/internal/file_status.h"
#include "platform/linux/internal/file_type.h"
#include "platform/linux/internal/handles.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/kernel/files.h"

#include "platform/errors.h"
#include "platform/files.h"

// A file the layer opened has its type in the handle table (a descriptor's
// type cannot change); any other descriptor is asked of the kernel.
extern "C" DWORD WINAPI GetFileType(HANDLE file) {
    int fd = DescriptorOfHandle(file);
    if (fd < 0) {
        return FILE_TYPE_UNKNOWN;
    }
    DWORD known = DescriptorType(fd);
    if (known != FILE_TYPE_UNKNOWN) {
        return known;
    }
    kernel::FileStatus status;
    if (!StatDescriptor(fd, &status)) {
        return FILE_TYPE_UNKNOWN;
    }
    return FileTypeOfMode(status.mode);
}
