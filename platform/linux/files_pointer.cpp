// SetFilePointer and SetEndOfFile.
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linux/failure_point.h"
#include "platform/linux/handles.h"
#include "platform/linux/host.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(sizeof(off_t) == 8, "the platform is built with 64-bit file offsets");

// Works out the target itself and moves the descriptor only once every check has passed, so a
// refused move leaves the position where it was.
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
    int64_t move = distance;
    // The two halves form one signed 64-bit value. The unsigned casts keep the low half from
    // spreading its sign: high -1 with low 0xFFFFFFF6 is -10.
    if (distanceHigh != nullptr) {
        move = static_cast<int64_t>(
            (static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
            static_cast<uint32_t>(distance));
    }
    int64_t base;
    switch (method) {
    case FILE_BEGIN:
        base = 0;
        break;
    case FILE_CURRENT:
        base = lseek(fd, 0, SEEK_CUR);
        break;
    case FILE_END: {
        struct stat st;
        base = fstat(fd, &st) == 0 ? st.st_size : -1;
        // Only a seekable descriptor has an end to move from.
        if (base >= 0 && lseek(fd, 0, SEEK_CUR) < 0) {
            base = -1;
        }
        break;
    }
    default:
        StoreLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // Reached with -1 when lseek or fstat failed, as on a pipe, which has no position.
    if (base < 0) {
        StoreHostError();
        return INVALID_SET_FILE_POINTER;
    }
    // The upper limit is tested by subtraction because base + move could overflow. With a negative
    // move the sum cannot, as base is at least 0: base 100 and move -101 give -1, a negative seek.
    if ((move > 0 && base > INT64_MAX - move) || (move < 0 && base + move < 0)) {
        StoreLastError(move < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    int64_t target = base + move;
    // A position the low part alone cannot carry needs the high part.
    if (distanceHigh == nullptr && target >= static_cast<int64_t>(INVALID_SET_FILE_POINTER)) {
        // Without a high part the last position allowed is 0xFFFFFFFE, so there the failure value
        // stays unambiguous.
        StoreLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (lseek(fd, target, SEEK_SET) < 0) {
        StoreHostError();
        return INVALID_SET_FILE_POINTER;
    }
    DWORD low = static_cast<DWORD>(static_cast<uint64_t>(target) & 0xFFFFFFFFu);
    if (distanceHigh != nullptr) {
        *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(target) >> 32);
        // Position 0x1FFFFFFFF, for example, returns the failure value as its low half, with 1 in
        // the high part.
        if (low == INVALID_SET_FILE_POINTER) {
            StoreLastError(ERROR_SUCCESS); // tells this position from a failure
        }
    }
    return low;
}

// Cuts or extends the file to the current position, which itself does not move.
extern "C" BOOL WINAPI SetEndOfFile(HANDLE file) {
    if (FailureDue("SetEndOfFile")) {
        return FALSE;
    }
    int fd = DescriptorOfHandle(file);
    if (fd < 0) {
        return FALSE;
    }
    // Checked first because ftruncate reports a read-only descriptor as an invalid argument, not
    // as denied access.
    int mode = fcntl(fd, F_GETFL);
    if (mode >= 0 && (mode & O_ACCMODE) == O_RDONLY) {
        StoreLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    off_t here = lseek(fd, 0, SEEK_CUR);
    if (here < 0 || ftruncate(fd, here) != 0) {
        StoreHostError();
        return FALSE;
    }
    return TRUE;
}
