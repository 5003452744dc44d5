// Files and descriptors: open, read, write, seek, stat, close.
#pragma once

#include "platform/linux/kernel/arch_i386.h"

namespace kernel {

enum OpenFlag : int {
    OpenRead = 0,
    OpenWrite = 01,
    OpenReadWrite = 02,
    // Reading is 0 and so has no bit to test: mask the flags with this and compare the result.
    OpenAccessMask = 03,
    OpenCreate = 0100,
    OpenExclusive = 0200,
    OpenNoTerminal = 0400,
    OpenTruncate = 01000,
    OpenNonBlocking = 04000,
    OpenLargeFile = 0100000,
    OpenCloseOnExec = 02000000,
    OpenPath = 010000000,
};

enum Seek : int { SeekSet = 0, SeekCurrent = 1 };

enum ControlCommand : int {
    ControlGetDescriptorFlags = 1,
    ControlGetStatusFlags = 3,
    ControlDuplicateCloseOnExec = 1030, // F_DUPFD_CLOEXEC: the lowest free from the argument
};

// File types in st_mode.
enum Mode : unsigned {
    // The type is a number, not a set of bits: ModeSocket contains ModeRegular's bit, so mask
    // first, then compare for equality.
    ModeTypeMask = 0170000,
    ModeSocket = 0140000,
    ModeRegular = 0100000,
    ModeFolder = 0040000,
    ModeCharacter = 0020000,
    ModePipe = 0010000,
    // The write bits of owner, group and others: 0444 leaves 0 under this mask, 0644 leaves 0200.
    ModeAnyWrite = 0222,
};

// OpenLargeFile is added to every open, as a 32-bit process could not otherwise open a file of 2
// GiB or more. The mode matters only when a file is created, and the umask still cuts it.
inline long Open(const char* name, int flags, int mode = 0) {
    return Call(CallOpen, reinterpret_cast<long>(name), flags | OpenLargeFile, mode);
}
inline long Unlink(const char* name) {
    return Call(CallUnlink, reinterpret_cast<long>(name));
}
inline long Close(int fd) {
    return Call(CallClose, fd);
}
inline long Read(int fd, void* buffer, unsigned long count) {
    return Call(CallRead, fd, reinterpret_cast<long>(buffer), static_cast<long>(count));
}
// May write fewer bytes than count; the result is the number taken.
inline long Write(int fd, const void* buffer, unsigned long count) {
    return Call(CallWrite, fd, reinterpret_cast<long>(buffer), static_cast<long>(count));
}
// Moves to a 64-bit position; *result is where the descriptor then stands.
inline long Seek(int fd, long long offset, int whence, long long* result) {
    // The offset travels as two 32-bit halves, high half first: 0x100000005 goes as 1 and 5. Going
    // through unsigned keeps a negative offset's bits, so -1 becomes two halves of all ones.
    unsigned long long bits = static_cast<unsigned long long>(offset);
    return Call(CallSeek, fd, static_cast<long>(bits >> 32), static_cast<long>(bits & 0xFFFFFFFFu),
                reinterpret_cast<long>(result), whence);
}
inline long Truncate(int fd, long long length) {
    unsigned long long bits = static_cast<unsigned long long>(length);
    // Here the low half goes first, the reverse of Seek: 5 GiB (0x140000000) goes as 0x40000000,
    // then 1.
    return Call(CallTruncate, fd, static_cast<long>(bits & 0xFFFFFFFFu),
                static_cast<long>(bits >> 32));
}
inline long FileStat(int fd, FileStatus* status) {
    return Call(CallFileStat, fd, reinterpret_cast<long>(status));
}
inline long Stat(const char* name, FileStatus* status) {
    return Call(CallStat, reinterpret_cast<long>(name), reinterpret_cast<long>(status));
}
inline long Control(int fd, int command, long argument = 0) {
    return Call(CallControl, fd, command, argument);
}
inline long Duplicate(int from, int to, int flags) {
    return Call(CallDuplicate, from, to, flags);
}
inline long Pipe(int fds[2], int flags) {
    return Call(CallPipe, reinterpret_cast<long>(fds), flags);
}
// The kernel adds no NUL, and a result equal to size may be a target cut short.
inline long ReadLink(const char* name, char* buffer, unsigned long size) {
    return Call(CallReadLink, reinterpret_cast<long>(name), reinterpret_cast<long>(buffer),
                static_cast<long>(size));
}

struct PollEntry {
    int fd;
    short events;
    short returned;
};
constexpr short PollIn = 0x1;       // POLLIN: a read would not wait
constexpr short PollOut = 0x4;      // POLLOUT: a write would not wait
constexpr short PollInvalid = 0x20; // POLLNVAL: the descriptor is not open

// The timeout is in milliseconds; 0 returns at once and a negative one waits without limit.
inline long Poll(PollEntry* entries, unsigned long count, int timeout) {
    return Call(CallPoll, reinterpret_cast<long>(entries), static_cast<long>(count), timeout);
}

} // namespace kernel
