#include "platform/errors.h"
#include "platform/linux/internal/executable_path.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/internal/module_image.h"
#include "platform/linux/internal/text.h"
#include "platform/linux/kernel/errors.h"
#include "platform/linux/kernel/files.h"
#include "platform/process.h"

// A buffer too small gets the path cut to fit with its terminating NUL; the
// result is then the buffer's size and the error ERROR_INSUFFICIENT_BUFFER.
extern "C" DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
    if (module != nullptr && module != MainModuleImage()) {
        StoreLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    char path[4096];
    long length = ExecutablePath(path, sizeof path);
    if (length < 0) {
        StoreKernelError(length);
        return 0;
    }
    if (size == 0) {
        StoreLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (static_cast<DWORD>(length) < size) {
        CopyBlock(buffer, path, static_cast<SIZE_T>(length) + 1);
        return static_cast<DWORD>(length);
    }
    CopyBlock(buffer, path, size - 1);
    buffer[size - 1] = 0;
    StoreLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}
