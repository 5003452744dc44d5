// CreateFileA.
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linux/internal/error_map.h"
#include "platform/linux/internal/failure_point.h"
#include "platform/linux/internal/file_type.h"
#include "platform/linux/internal/handles.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/internal/text.h"
#include "platform/linux/kernel/errors.h"
#include "platform/linux/kernel/files.h"

namespace {

constexpr SIZE_T LongestPath = 4096; // PATH_MAX, with its NUL
constexpr SIZE_T LongestName = 260;  // MAX_PATH: CreateFileA takes no longer name

// Windows tells a missing folder from a missing file; ENOENT does not.
DWORD MissingError(const char* name) {
    SIZE_T length = TextLength(name);
    SIZE_T slash = length;
    while (slash > 0 && name[slash - 1] != '/') {
        --slash;
    }
    if (slash <= 1) {
        return ERROR_FILE_NOT_FOUND; // no folder part, or the root
    }
    if (slash - 1 >= LongestPath) {
        return ERROR_PATH_NOT_FOUND;
    }
    char folder[LongestPath];
    CopyMemory(folder, name, slash - 1);
    folder[slash - 1] = 0;
    kernel::FileStatus status;
    if (!kernel::Failed(kernel::Stat(folder, &status)) &&
        (status.mode & kernel::ModeTypeMask) == kernel::ModeFolder) {
        return ERROR_FILE_NOT_FOUND;
    }
    return ERROR_PATH_NOT_FOUND;
}

// A component over 255 bytes names no file that can exist: a missing one.
HANDLE FailOpen(const char* name, long result) {
    bool missing = result == -kernel::ErrorNoEntry || result == -kernel::ErrorNameTooLong;
    StoreLastError(missing ? MissingError(name) : Win32ErrorOf(static_cast<int>(-result)));
    return INVALID_HANDLE_VALUE;
}

HANDLE FailWith(int fd, DWORD code) {
    kernel::Close(fd);
    StoreLastError(code);
    return INVALID_HANDLE_VALUE;
}

// Opens or creates, and tells which it did.
long OpenOrCreate(const char* name, int flags, bool* existed) {
    long fd = kernel::Open(name, flags | kernel::OpenCreate | kernel::OpenExclusive, 0666);
    if (!kernel::Failed(fd) || fd != -kernel::ErrorExists) {
        *existed = false;
        return fd;
    }
    *existed = true;
    return kernel::Open(name, flags | kernel::OpenCreate, 0666);
}

// Empties the file behind fd, also when fd itself was opened for reading only.
long Truncate(int fd, bool writable) {
    if (writable) {
        return kernel::Truncate(fd, 0);
    }
    char path[32] = "/proc/self/fd/";
    SIZE_T at = TextLength(path);
    path[at + FormatDecimal(static_cast<unsigned long>(fd), path + at)] = 0;
    long writer = kernel::Open(path, kernel::OpenWrite | kernel::OpenCloseOnExec);
    if (kernel::Failed(writer)) {
        return writer;
    }
    long done = kernel::Truncate(static_cast<int>(writer), 0);
    kernel::Close(static_cast<int>(writer));
    return done;
}

// The access flags of the open: reading, writing or both, never inherited.
int OpenFlags(bool reads, bool writes) {
    return kernel::OpenCloseOnExec | kernel::OpenNoTerminal |
           (writes ? (reads ? kernel::OpenReadWrite : kernel::OpenWrite) : kernel::OpenRead);
}

// Opens as the disposition asks: the descriptor, or minus a kernel error
// number; *existed tells whether the file was there before. A disposition
// that is none of the five gives -ErrorInvalid, which the caller reports as
// ERROR_INVALID_PARAMETER.
long OpenAs(const char* name, int flags, DWORD disposition, bool* existed) {
    *existed = true;
    switch (disposition) {
    case CREATE_NEW:
        *existed = false;
        return kernel::Open(name, flags | kernel::OpenCreate | kernel::OpenExclusive, 0666);
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
        return OpenOrCreate(name, flags, existed);
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING:
        return kernel::Open(name, flags);
    default:
        return -kernel::ErrorInvalid;
    }
}

// What Windows checks on a file that was there before the call, and the
// truncation it asks; ERROR_SUCCESS, or the code the open fails with. The
// file's Win32 type goes to *fileType.
DWORD OpenExisting(int fd, DWORD disposition, bool writes, DWORD* fileType) {
    kernel::FileStatus status;
    long result = kernel::FileStat(fd, &status);
    if (kernel::Failed(result)) {
        return Win32ErrorOf(static_cast<int>(-result));
    }
    unsigned type = status.mode & kernel::ModeTypeMask;
    *fileType = FileTypeOfMode(status.mode);
    // Windows opens no folder as a file.
    if (type == kernel::ModeFolder) {
        return ERROR_ACCESS_DENIED;
    }
    bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    // A file without any write bit carries Windows' read-only attribute:
    // it refuses writing and truncation to everyone, root included. The
    // check comes before the truncation so that such a file keeps its
    // content.
    bool readOnly = type == kernel::ModeRegular && (status.mode & kernel::ModeAnyWrite) == 0;
    if (readOnly && (writes || truncates)) {
        return ERROR_ACCESS_DENIED;
    }
    if (truncates && type == kernel::ModeRegular) {
        result = Truncate(fd, writes);
        if (kernel::Failed(result)) {
            return Win32ErrorOf(static_cast<int>(-result));
        }
    }
    return ERROR_SUCCESS;
}

} // namespace

// The share mode is not enforced: Linux has no mandatory sharing locks.
extern "C" HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD, SECURITY_ATTRIBUTES*,
                                     DWORD disposition, DWORD, HANDLE) {
    if (FailureDue("CreateFileA")) {
        return INVALID_HANDLE_VALUE;
    }
    if (name == nullptr) {
        StoreLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (*name == 0) {
        StoreLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (TextLength(name) > LongestName) {
        StoreLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    bool writes = (access & GENERIC_WRITE) != 0;
    bool existed;
    long opened =
        OpenAs(name, OpenFlags((access & GENERIC_READ) != 0, writes), disposition, &existed);
    // A file never takes a standard descriptor's number. Where it cannot move
    // above them, the open fails and leaves no file it created.
    long kept = KeepAboveStandard(opened);
    if (kept != opened && kernel::Failed(kept) && !existed) {
        kernel::Unlink(name);
    }
    opened = kept;
    if (kernel::Failed(opened)) {
        return FailOpen(name, opened);
    }
    int fd = static_cast<int>(opened);
    // A file this call created is a new, empty regular file: nothing to check.
    DWORD fileType = FILE_TYPE_DISK;
    if (existed) {
        DWORD refused = OpenExisting(fd, disposition, writes, &fileType);
        if (refused != ERROR_SUCCESS) {
            return FailWith(fd, refused);
        }
    }
    if (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) {
        StoreLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    }
    RecordDescriptor(fd, writes, fileType);
    return HandleOfDescriptor(fd);
}
