// GetModuleFileNameA and the executable's path.
#include "platform/errors.h"
#include "platform/linux/failure_point.h"
#include "platform/linux/host.h"
#include "platform/linux/module_image.h"
#include "platform/process.h"

#include <errno.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

long ExecutablePath(char* buffer, size_t size) {
    ssize_t n = readlink("/proc/self/exe", buffer, size);
    if (n < 0) {
        return -1;
    }
    if (static_cast<size_t>(n) >= size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    buffer[n] = 0;
    return n;
}

// A buffer too small gets the path cut to fit with its terminating NUL; the
// result is then the buffer's size and the error ERROR_INSUFFICIENT_BUFFER.
extern "C" DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
    if (FailureDue("GetModuleFileNameA")) {
        return 0;
    }
    if (module != nullptr && module != MainModuleImage()) {
        StoreLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    char path[PATH_MAX];
    long length = ExecutablePath(path, sizeof path);
    if (length < 0) {
        StoreHostError();
        return 0;
    }
    if (size == 0) {
        StoreLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (static_cast<DWORD>(length) < size) {
        memcpy(buffer, path, static_cast<size_t>(length) + 1);
        return static_cast<DWORD>(length);
    }
    memcpy(buffer, path, size - 1);
    buffer[size - 1] = 0;
    StoreLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}
