// The programs move from the start or the end by a signed
// 32-bit distance, without a high part; every other move is a bad parameter.
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linux/internal/handles.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/kernel/files.h"

namespace {

// The position the method moves from into *base; false, with the last error
// set, when it cannot be had.
bool BaseOf(int fd, DWORD method, long long* base) {
    *base = 0;
    long result = 0;
    if (method == FILE_END) {
        kernel::FileStatus status;
        result = kernel::FileStat(fd, &status);
        // The size is read only from a status the call filled in; only a
        // seekable descriptor has an end to move from.
        long long here;
        if (!kernel::Failed(result)) {
            *base = status.size;
            result = kernel::Seek(fd, 0, kernel::SeekCurrent, &here);
        }
    }
    if (kernel::Failed(result)) {
        StoreKernelError(result);
        return false;
    }
    return true;
}

// The position base + move; false, with the last error set, when it falls
// before the start or beyond what the low part alone carries.
bool TargetOf(long long base, long long move, long long* target) {
    *target = base + move;
    if (*target < 0) {
        StoreLastError(ERROR_NEGATIVE_SEEK);
        return false;
    }
    if (*target >= static_cast<long long>(INVALID_SET_FILE_POINTER)) {
        StoreLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

} // namespace

extern "C" DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh,
                                       DWORD method) {
    int fd = DescriptorOfHandle(file);
    if (fd < 0) {
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh != nullptr || (method != FILE_BEGIN && method != FILE_END)) {
        StoreLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    long long base;
    long long target;
    if (!BaseOf(fd, method, &base) || !TargetOf(base, distance, &target)) {
        return INVALID_SET_FILE_POINTER;
    }
    long long reached;
    long result = kernel::Seek(fd, target, kernel::SeekSet, &reached);
    if (kernel::Failed(result)) {
        StoreKernelError(result);
        return INVALID_SET_FILE_POINTER;
    }
    return static_cast<DWORD>(target);
}
