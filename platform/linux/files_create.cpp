// CreateFileA.
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/linux/failure_point.h"
#include "platform/linux/handles.h"
#include "platform/linux/host.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// Windows tells a missing folder from a missing file; ENOENT does not.
DWORD MissingError(const char* name) {
    const char* slash = strrchr(name, '/');
    if (slash == nullptr || slash == name) {
        return ERROR_FILE_NOT_FOUND;
    }
    std::string folder(name, static_cast<size_t>(slash - name));
    struct stat st;
    if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return ERROR_FILE_NOT_FOUND;
    }
    return ERROR_PATH_NOT_FOUND;
}

HANDLE FailOpen(const char* name) {
    StoreLastError(errno == ENOENT ? MissingError(name) : Win32ErrorOf(errno));
    return INVALID_HANDLE_VALUE;
}

HANDLE FailWith(int fd, DWORD code) {
    close(fd);
    StoreLastError(code);
    return INVALID_HANDLE_VALUE;
}

// Opens or creates, and tells which it did.
int OpenOrCreate(const char* name, int flags, bool* existed) {
    int fd = open(name, flags | O_CREAT | O_EXCL, 0666);
    if (fd >= 0 || errno != EEXIST) {
        *existed = false;
        return fd;
    }
    *existed = true;
    return open(name, flags | O_CREAT, 0666);
}

// Empties the file behind fd, also when fd itself was opened for reading only.
bool Truncate(int fd, bool writable) {
    if (writable) {
        return ftruncate(fd, 0) == 0;
    }
    char path[32];
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    int writer = open(path, O_WRONLY | O_CLOEXEC);
    if (writer < 0) {
        return false;
    }
    bool done = ftruncate(writer, 0) == 0;
    int saved = errno;
    close(writer);
    errno = saved;
    return done;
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
    bool reads = (access & GENERIC_READ) != 0;
    bool writes = (access & GENERIC_WRITE) != 0;
    int flags = O_CLOEXEC | O_NOCTTY | (writes ? (reads ? O_RDWR : O_WRONLY) : O_RDONLY);

    int fd;
    bool existed = true;
    switch (disposition) {
    case CREATE_NEW:
        fd = open(name, flags | O_CREAT | O_EXCL, 0666);
        existed = false;
        break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
        fd = OpenOrCreate(name, flags, &existed);
        break;
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING:
        fd = open(name, flags);
        break;
    default:
        StoreLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (fd < 0) {
        return FailOpen(name);
    }

    struct stat st;
    if (fstat(fd, &st) != 0) {
        return FailWith(fd, Win32ErrorOf(errno));
    }
    // Windows opens no folder as a file.
    if (S_ISDIR(st.st_mode)) {
        return FailWith(fd, ERROR_ACCESS_DENIED);
    }
    bool truncates = existed && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
    // A file without any write bit carries Windows' read-only attribute: it
    // refuses writing and truncation to everyone, root included. The check
    // comes before the truncation so that such a file keeps its content.
    bool readOnly = S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
    if (existed && readOnly && (writes || truncates)) {
        return FailWith(fd, ERROR_ACCESS_DENIED);
    }
    if (truncates && S_ISREG(st.st_mode) && !Truncate(fd, writes)) {
        return FailWith(fd, Win32ErrorOf(errno));
    }
    if (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) {
        StoreLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    }
    return HandleOfDescriptor(fd);
}
