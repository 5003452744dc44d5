// The one table from host errno values to Win32 error codes.
#include "platform/errors.h"
#include "platform/linux/host.h"

#include <errno.h>

namespace {

// Translates a host errno into the Win32 code a caller expects, by a linear search of constant
// pairs that ends at the first match. Several host values share one code, so the translation
// cannot be reversed.
struct ErrorPair {
    int host;
    DWORD win32;
};

// Order matters only if a host value appears twice: the earlier pair would win and the later one
// never be reached.
constexpr ErrorPair errorMap[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND}, // CreateFileA tells a missing folder apart
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EROFS, ERROR_WRITE_PROTECT},
    {ENODEV, ERROR_BAD_UNIT},
    {ENXIO, ERROR_BAD_UNIT},
    {EIO, ERROR_GEN_FAILURE},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EBUSY, ERROR_BUSY},
    {EOPNOTSUPP, ERROR_NOT_SUPPORTED},
    {EEXIST, ERROR_FILE_EXISTS},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {EOVERFLOW, ERROR_INVALID_PARAMETER},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {ESPIPE, ERROR_SEEK_ON_DEVICE},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EFBIG, ERROR_FILE_TOO_LARGE},
    {EPIPE, ERROR_NO_DATA}, // a write to a pipe nobody reads
    {EFAULT, ERROR_NOACCESS},
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
};

} // namespace

DWORD Win32ErrorOf(int hostError) {
    for (const ErrorPair& pair : errorMap) {
        if (pair.host == hostError) {
            return pair.win32;
        }
    }
    // Reached for any value without a pair, 0 included, so the result is an error code even when
    // the host reported none. Call this only after a failure.
    return ERROR_GEN_FAILURE;
}
