// GetFileType.
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linux/failure_point.h"
#include "platform/linux/handles.h"
#include "platform/linux/host.h"

#include <sys/stat.h>

// Failures return FILE_TYPE_UNKNOWN with the last error telling why; a descriptor that fstat can
// describe never gives that value.
extern "C" DWORD WINAPI GetFileType(HANDLE file) {
    if (FailureDue("GetFileType")) {
        return FILE_TYPE_UNKNOWN;
    }
    int fd = DescriptorOfHandle(file);
    if (fd < 0) {
        return FILE_TYPE_UNKNOWN;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        StoreHostError();
        return FILE_TYPE_UNKNOWN;
    }
    if (S_ISCHR(st.st_mode)) {
        return FILE_TYPE_CHAR; // terminals, /dev/null and the like
    }
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        return FILE_TYPE_PIPE;
    }
    // Whatever is left counts as disk: regular files, but block devices and folders as well.
    return FILE_TYPE_DISK;
}
