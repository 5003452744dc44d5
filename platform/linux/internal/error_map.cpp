// The one table from kernel error numbers to Win32 error codes.
#include "platform/linux/internal/error_map.h"
#include "platform/errors.h"
#include "platform/linux/kernel/errors.h"

namespace {

// Maps kernel error numbers to Win32 codes by walking one constant table from the top and taking
// the first row whose number matches. A number without a row gets a general failure code, so a
// lookup cannot fail. Several kernel numbers share one Win32 code, so the mapping cannot be run
// backwards.
struct ErrorPair {
    int host;
    DWORD win32;
};

// A second row for the same kernel number would never be reached, because the search stops at the
// first match.
constexpr ErrorPair errorMap[] = {
    {kernel::ErrorNoEntry, ERROR_FILE_NOT_FOUND}, // CreateFileA tells a missing folder apart
    {kernel::ErrorNotFolder, ERROR_PATH_NOT_FOUND},
    {kernel::ErrorTooManyFiles, ERROR_TOO_MANY_OPEN_FILES},
    {kernel::ErrorFileTable, ERROR_TOO_MANY_OPEN_FILES},
    {kernel::ErrorAccess, ERROR_ACCESS_DENIED},
    {kernel::ErrorNotPermitted, ERROR_ACCESS_DENIED},
    {kernel::ErrorIsFolder, ERROR_ACCESS_DENIED},
    {kernel::ErrorBadDescriptor, ERROR_INVALID_HANDLE},
    {kernel::ErrorWouldBlock, ERROR_RETRY}, // left only when waiting for the descriptor fails
    {kernel::ErrorNoMemory, ERROR_NOT_ENOUGH_MEMORY},
    {kernel::ErrorReadOnlyFs, ERROR_WRITE_PROTECT},
    {kernel::ErrorNoSuchDevice, ERROR_BAD_UNIT},
    {kernel::ErrorNoDevice, ERROR_BAD_UNIT},
    {kernel::ErrorInputOutput, ERROR_GEN_FAILURE},
    {kernel::ErrorTextBusy, ERROR_SHARING_VIOLATION},
    {kernel::ErrorBusy, ERROR_BUSY},
    {kernel::ErrorNotSupported, ERROR_NOT_SUPPORTED},
    {kernel::ErrorExists, ERROR_FILE_EXISTS},
    {kernel::ErrorInvalid, ERROR_INVALID_PARAMETER},
    {kernel::ErrorOverflow, ERROR_INVALID_PARAMETER},
    {kernel::ErrorNoSpace, ERROR_DISK_FULL},
    {kernel::ErrorQuota, ERROR_DISK_FULL},
    {kernel::ErrorSeekPipe, ERROR_SEEK_ON_DEVICE},
    {kernel::ErrorNameTooLong, ERROR_FILENAME_EXCED_RANGE},
    {kernel::ErrorFileTooBig, ERROR_FILE_TOO_LARGE},
    {kernel::ErrorBrokenPipe, ERROR_NO_DATA}, // a write to a pipe nobody reads
    {kernel::ErrorFault, ERROR_NOACCESS},
    {kernel::ErrorLoop, ERROR_CANT_RESOLVE_FILENAME},
};

} // namespace

// Takes the number as a positive value: a failed system call's negative result must be negated
// first, or it matches no row.
DWORD Win32ErrorOf(int kernelError) {
    for (const ErrorPair& pair : errorMap) {
        if (pair.host == kernelError) {
            return pair.win32;
        }
    }
    return ERROR_GEN_FAILURE;
}
