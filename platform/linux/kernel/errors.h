// The kernel's error numbers that the layer tells apart. A system call
// answers minus one of them on failure.
#pragma once

namespace kernel {

enum Error : int {
    ErrorNotPermitted = 1,  // EPERM
    ErrorNoEntry = 2,       // ENOENT
    ErrorInterrupted = 4,   // EINTR
    ErrorInputOutput = 5,   // EIO
    ErrorNoDevice = 6,      // ENXIO
    ErrorBadDescriptor = 9, // EBADF
    ErrorWouldBlock = 11,   // EAGAIN: a non-blocking descriptor is not ready
    ErrorNoMemory = 12,     // ENOMEM
    ErrorAccess = 13,       // EACCES
    ErrorFault = 14,        // EFAULT
    ErrorBusy = 16,         // EBUSY
    ErrorExists = 17,       // EEXIST
    ErrorNoSuchDevice = 19, // ENODEV
    ErrorNotFolder = 20,    // ENOTDIR
    ErrorIsFolder = 21,     // EISDIR
    ErrorInvalid = 22,      // EINVAL
    ErrorFileTable = 23,    // ENFILE
    ErrorTooManyFiles = 24, // EMFILE
    ErrorTextBusy = 26,     // ETXTBSY
    ErrorFileTooBig = 27,   // EFBIG
    ErrorNoSpace = 28,      // ENOSPC
    ErrorSeekPipe = 29,     // ESPIPE
    ErrorReadOnlyFs = 30,   // EROFS
    ErrorBrokenPipe = 32,   // EPIPE
    ErrorNameTooLong = 36,  // ENAMETOOLONG
    ErrorLoop = 40,         // ELOOP
    ErrorOverflow = 75,     // EOVERFLOW
    ErrorNotSupported = 95, // EOPNOTSUPP
    ErrorQuota = 122,       // EDQUOT
};

} // namespace kernel
