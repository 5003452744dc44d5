#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linux/internal/error_map.h"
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
    CopyBlock(folder, name, slash - 1);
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

// The access flags of the open: reading, writing or both, never inherited.
int OpenFlags(bool reads, bool writes) {
    return kernel::OpenCloseOnExec | kernel::OpenNoTerminal |
           (writes ? (reads ? kernel::OpenReadWrite : kernel::OpenWrite) : kernel::OpenRead);
}

// What Windows refuses of a file that is there: a folder, and writing or
// truncating one that carries the read-only attribute (no write bit at all;
// refused to everyone, root included). ERROR_SUCCESS, or the code the open
// fails with; the file's Win32 type goes to *fileType.
DWORD Refusal(const kernel::FileStatus& status, bool writesOrTruncates, DWORD* fileType) {
    unsigned type = status.mode & kernel::ModeTypeMask;
    *fileType = FileTypeOfMode(status.mode);
    if (type == kernel::ModeFolder) {
        return ERROR_ACCESS_DENIED;
    }
    bool readOnly = type == kernel::ModeRegular && (status.mode & kernel::ModeAnyWrite) == 0;
    return readOnly && writesOrTruncates ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

// The result of an open: the descriptor, or minus a kernel error number, or
// a refusal of Windows' own.
struct Opened {
    long descriptor;
    DWORD refused;
};

// OPEN_EXISTING: the file opened as it is, then examined.
Opened OpenExisting(const char* name, int flags, bool writes, DWORD* fileType) {
    long fd = kernel::Open(name, flags);
    if (kernel::Failed(fd)) {
        return {fd, ERROR_SUCCESS};
    }
    kernel::FileStatus status;
    long result = kernel::FileStat(static_cast<int>(fd), &status);
    DWORD refused = kernel::Failed(result) ? Win32ErrorOf(static_cast<int>(-result))
                                           : Refusal(status, writes, fileType);
    return {fd, refused};
}

// CREATE_ALWAYS: a new file is created empty, and is not examined further;
// one that is there is examined by name first, so that one Windows refuses
// is never truncated, then opened and emptied in one call (O_TRUNC leaves
// devices and pipes as they are).
Opened CreateAlways(const char* name, int flags, bool* existed, DWORD* fileType) {
    long fd = kernel::Open(name, flags | kernel::OpenCreate | kernel::OpenExclusive, 0666);
    *existed = fd == -kernel::ErrorExists;
    if (!*existed) {
        return {fd, ERROR_SUCCESS};
    }
    kernel::FileStatus status;
    long result = kernel::Stat(name, &status);
    if (result == -kernel::ErrorNoEntry) {
        // A link to a missing file: the open creates the file it names.
        return {kernel::Open(name, flags | kernel::OpenCreate | kernel::OpenTruncate, 0666),
                ERROR_SUCCESS};
    }
    if (kernel::Failed(result)) {
        return {result, ERROR_SUCCESS};
    }
    DWORD refused = Refusal(status, true, fileType);
    if (refused != ERROR_SUCCESS) {
        return {-1, refused};
    }
    return {kernel::Open(name, flags | kernel::OpenTruncate), ERROR_SUCCESS};
}

} // namespace

// The share mode is not enforced: Linux has no mandatory sharing locks.
// The programs create their output (CREATE_ALWAYS) and open their input
// (OPEN_EXISTING); any other disposition is refused as a bad parameter.
extern "C" HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD, SECURITY_ATTRIBUTES*,
                                     DWORD disposition, DWORD, HANDLE) {
    if (name == nullptr || (disposition != CREATE_ALWAYS && disposition != OPEN_EXISTING)) {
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
    int flags = OpenFlags((access & GENERIC_READ) != 0, writes);
    DWORD fileType = FILE_TYPE_DISK;
    bool existed = true;
    Opened opened = disposition == CREATE_ALWAYS ? CreateAlways(name, flags, &existed, &fileType)
                                                 : OpenExisting(name, flags, writes, &fileType);
    if (opened.refused != ERROR_SUCCESS) {
        if (!kernel::Failed(opened.descriptor)) {
            kernel::Close(static_cast<int>(opened.descriptor));
        }
        StoreLastError(opened.refused);
        return INVALID_HANDLE_VALUE;
    }
    // A file never takes a standard descriptor's number. Where it cannot move
    // above them, the open fails and leaves no file it created.
    long kept = KeepAboveStandard(opened.descriptor);
    if (kept != opened.descriptor && kernel::Failed(kept) && !existed) {
        kernel::Unlink(name);
    }
    if (kernel::Failed(kept)) {
        return FailOpen(name, kept);
    }
    int fd = static_cast<int>(kept);
    if (disposition == CREATE_ALWAYS) {
        StoreLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    }
    RecordDescriptor(fd, writes, fileType);
    return HandleOfDescriptor(fd);
}
