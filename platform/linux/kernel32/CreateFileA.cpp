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
// A file replaced for reading only is opened for writing too, so that it can
// be emptied once examined (the handle still refuses writes, as asked).
int OpenFlags(bool reads, bool writes, bool truncates) {
    int access = writes ? (reads ? kernel::OpenReadWrite : kernel::OpenWrite)
                        : (truncates ? kernel::OpenReadWrite : kernel::OpenRead);
    return kernel::OpenCloseOnExec | kernel::OpenNoTerminal | access;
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

// The result of an open: the descriptor or minus a kernel error number;
// whether the open created the file (new, empty and regular: nothing to
// examine); and whether the name was a link followed here, whose end is
// already placed above the standard descriptors.
struct Opened {
    long descriptor;
    bool created;
    bool throughLink;
};

constexpr int MostLinks = 40; // as many as the kernel follows in one name

// A link to a missing file: CREATE_ALWAYS creates the file the link names.
// The links are followed here, so that the file is created exclusively at
// its own name (which the link keeps), and moved above the standard
// descriptors at once: where that fails, the file it created is removed
// and the link left as it was. A file found at the end is opened as it is.
[[gnu::noinline]] Opened CreateAtLinkEnd(const char* name, int flags) {
    char path[LongestPath];
    char target[LongestPath];
    const char* at = name;
    for (int links = 0; links < MostLinks; ++links) {
        long length = kernel::ReadLink(at, target, sizeof target);
        if (length == -kernel::ErrorInvalid || length == -kernel::ErrorNoEntry) {
            length = 0; // no longer a link, or gone: the name itself, once more
        } else if (kernel::Failed(length)) {
            return {length, false, true};
        } else if (length == static_cast<long>(sizeof target)) {
            return {-kernel::ErrorNameTooLong, false, true};
        }
        if (length > 0) {
            // A relative target stands in the link's folder.
            SIZE_T folder = 0;
            if (target[0] != '/') {
                for (SIZE_T i = 0; at[i] != 0; ++i) {
                    folder = at[i] == '/' ? i + 1 : folder;
                }
            }
            if (folder + static_cast<SIZE_T>(length) >= LongestPath) {
                return {-kernel::ErrorNameTooLong, false, true};
            }
            if (at != path) {
                CopyBlock(path, at, folder);
            }
            CopyBlock(path + folder, target, static_cast<SIZE_T>(length));
            path[folder + static_cast<SIZE_T>(length)] = 0;
            at = path;
        }
        long fd = kernel::Open(at, flags | kernel::OpenCreate | kernel::OpenExclusive, 0666);
        if (!kernel::Failed(fd)) {
            long kept = KeepAboveStandard(fd);
            if (kernel::Failed(kept)) {
                kernel::Unlink(at);
            }
            return {kept, true, true};
        }
        if (fd != -kernel::ErrorExists) {
            return {fd, false, true};
        }
        fd = kernel::Open(at, flags);
        if (fd != -kernel::ErrorNoEntry) {
            return {fd, false, true};
        }
    }
    return {-kernel::ErrorLoop, false, true};
}

// CREATE_ALWAYS: a new file is created exclusively, empty, and is not
// examined further. One that is there is opened as it is: it is emptied
// only once the open has been checked (CreateFileA below).
Opened CreateAlways(const char* name, int flags) {
    long fd = kernel::Open(name, flags | kernel::OpenCreate | kernel::OpenExclusive, 0666);
    if (fd != -kernel::ErrorExists) {
        return {fd, !kernel::Failed(fd), false};
    }
    fd = kernel::Open(name, flags);
    if (fd != -kernel::ErrorNoEntry) {
        return {fd, false, false};
    }
    return CreateAtLinkEnd(name, flags);
}

// What the opened descriptor is, checked as Windows refuses it; a replaced
// regular file is then emptied, as the last step of the open (devices and
// pipes have nothing to empty). ERROR_SUCCESS, or the code the open fails
// with; the file's Win32 type goes to *fileType.
DWORD Examine(int fd, bool writes, bool truncates, DWORD* fileType) {
    kernel::FileStatus status;
    long result = kernel::FileStat(fd, &status);
    if (kernel::Failed(result)) {
        return Win32ErrorOf(static_cast<int>(-result));
    }
    DWORD refused = Refusal(status, writes || truncates, fileType);
    if (refused != ERROR_SUCCESS || !truncates) {
        return refused;
    }
    if ((status.mode & kernel::ModeTypeMask) == kernel::ModeRegular && status.size != 0) {
        result = kernel::Truncate(fd, 0);
        if (kernel::Failed(result)) {
            return Win32ErrorOf(static_cast<int>(-result));
        }
    }
    return ERROR_SUCCESS;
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
    bool replaces = disposition == CREATE_ALWAYS;
    int flags = OpenFlags((access & GENERIC_READ) != 0, writes, replaces);
    Opened opened =
        replaces ? CreateAlways(name, flags) : Opened{kernel::Open(name, flags), false, false};
    // A file never takes a standard descriptor's number. Where it cannot move
    // above them, the open fails and leaves no file it created.
    long kept = KeepAboveStandard(opened.descriptor);
    if (kernel::Failed(kept)) {
        if (opened.created && !opened.throughLink && !kernel::Failed(opened.descriptor)) {
            kernel::Unlink(name);
        }
        return FailOpen(name, kept);
    }
    int fd = static_cast<int>(kept);
    DWORD fileType = FILE_TYPE_DISK;
    if (!opened.created) {
        DWORD refused = Examine(fd, writes, replaces, &fileType);
        if (refused != ERROR_SUCCESS) {
            kernel::Close(fd);
            StoreLastError(refused);
            return INVALID_HANDLE_VALUE;
        }
    }
    if (replaces) {
        bool existed = !opened.created || opened.throughLink;
        StoreLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    }
    RecordDescriptor(fd, writes, fileType);
    return HandleOfDescriptor(fd);
}
