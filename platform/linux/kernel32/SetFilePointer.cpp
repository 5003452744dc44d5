// SetFilePointer.
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linux/internal/failure_point.h"
#include "platform/linux/internal/handles.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/kernel/files.h"

namespace {

constexpr long long LargestPosition = 0x7FFFFFFFFFFFFFFFLL;

} // namespace

extern "C" DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh,
                                       DWORD method) {
    if (FailureDue("SetFilePointer")) {
        return INVALID_SET_FILE_POINTER;
    }
    int fd = DescriptorOfHandle(file);
    if (fd < 0) {
        return INVALID_SET_FILE_POINTER;
    }
    // Without a high part the distance is a signed 32-bit value.
    long long move = distance;
    if (distanceHigh != nullptr) {
        move = static_cast<long long>(
            (static_cast<unsigned long long>(static_cast<DWORD>(*distanceHigh)) << 32) |
            static_cast<DWORD>(distance));
    }
    long long base = 0;
    long result = 0;
    switch (method) {
    case FILE_BEGIN:
        break;
    case FILE_CURRENT:
        result = kernel::Seek(fd, 0, kernel::SeekCurrent, &base);
        break;
    case FILE_END: {
        kernel::FileStatus status;
        result = kernel::FileStat(fd, &status);
        base = status.size;
        // Only a seekable descriptor has an end to move from.
        long long here;
        if (!kernel::Failed(result)) {
            result = kernel::Seek(fd, 0, kernel::SeekCurrent, &here);
        }
        break;
    }
    default:
        StoreLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (kernel::Failed(result)) {
        StoreKernelError(result);
        return INVALID_SET_FILE_POINTER;
    }
    if ((move > 0 && base > LargestPosition - move) || (move < 0 && base + move < 0)) {
        StoreLastError(move < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    long long target = base + move;
    // A position the low part alone cannot carry needs the high part.
    if (distanceHigh == nullptr && target >= static_cast<long long>(INVALID_SET_FILE_POINTER)) {
        StoreLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    long long reached;
    result = kernel::Seek(fd, target, kernel::SeekSet, &reached);
    if (kernel::Failed(result)) {
        StoreKernelError(result);
        return INVALID_SET_FILE_POINTER;
    }
    DWORD low = static_cast<DWORD>(static_cast<unsigned long long>(target) & 0xFFFFFFFFu);
    if (distanceHigh != nullptr) {
        *distanceHigh = static_cast<LONG>(static_cast<unsigned long long>(target) >> 32);
        if (low == INVALID_SET_FILE_POINTER) {
            StoreLastError(ERROR_SUCCESS); // tells this position from a failure
        }
    }
    return low;
}
