// SetFilePointer.
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linux/internal/handles.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/kernel/files.h"

namespace {

constexpr long long LargestPosition = 0x7FFFFFFFFFFFFFFFLL;

// The signed distance: without a high part, a signed 32-bit value.
long long DistanceOf(LONG distance, const LONG* distanceHigh) {
    if (distanceHigh == nullptr) {
        return distance;
    }
    return static_cast<long long>(
        (static_cast<unsigned long long>(static_cast<DWORD>(*distanceHigh)) << 32) |
        static_cast<DWORD>(distance));
}

// The position the method moves from into *base; false, with the last error
// set, when it cannot be had.
bool BaseOf(int fd, DWORD method, long long* base) {
    *base = 0;
    long result = 0;
    switch (method) {
    case FILE_BEGIN:
        break;
    case FILE_CURRENT:
        result = kernel::Seek(fd, 0, kernel::SeekCurrent, base);
        break;
    case FILE_END: {
        kernel::FileStatus status;
        result = kernel::FileStat(fd, &status);
        *base = status.size;
        // Only a seekable descriptor has an end to move from.
        long long here;
        if (!kernel::Failed(result)) {
            result = kernel::Seek(fd, 0, kernel::SeekCurrent, &here);
        }
        break;
    }
    default:
        StoreLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (kernel::Failed(result)) {
        StoreKernelError(result);
        return false;
    }
    return true;
}

// The position base + move; false, with the last error set, when it falls
// before the start, past the largest position, or (without a high part)
// beyond what the low part alone carries.
bool TargetOf(long long base, long long move, bool hasHigh, long long* target) {
    if ((move > 0 && base > LargestPosition - move) || (move < 0 && base + move < 0)) {
        StoreLastError(move < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
        return false;
    }
    *target = base + move;
    if (!hasHigh && *target >= static_cast<long long>(INVALID_SET_FILE_POINTER)) {
        StoreLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

} // namespace

extern "C" DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh,
                                       DWORD method) {
    int fd = CallDescriptor("SetFilePointer", file);
    if (fd < 0) {
        return INVALID_SET_FILE_POINTER;
    }
    long long move = DistanceOf(distance, distanceHigh);
    long long base;
    long long target;
    if (!BaseOf(fd, method, &base) || !TargetOf(base, move, distanceHigh != nullptr, &target)) {
        return INVALID_SET_FILE_POINTER;
    }
    long long reached;
    long result = kernel::Seek(fd, target, kernel::SeekSet, &reached);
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
