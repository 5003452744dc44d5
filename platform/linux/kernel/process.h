// The process and its threads: exit, identity, resource limits, the thread
// area behind a segment register.
#pragma once

#include "platform/linux/kernel/arch_i386.h"

namespace kernel {

[[noreturn]] inline void ExitGroup(int status) {
    for (;;) {
        Call(CallExitGroup, status);
    }
}
inline long ProcessId() {
    return Call(CallGetPid);
}
inline long ThreadId() {
    return Call(CallGetThreadId);
}

enum Resource : int { LimitStack = 3 };
struct Limit {
    unsigned long current;
    unsigned long maximum;
};
constexpr unsigned long Unlimited = ~0UL;

inline long GetLimit(int resource, Limit* limit) {
    return Call(CallGetLimit, resource, reinterpret_cast<long>(limit));
}

inline long SetThreadArea(SegmentDescriptor* descriptor) {
    return Call(CallSetThreadArea, reinterpret_cast<long>(descriptor));
}

// Entries of the auxiliary vector.
enum AuxiliaryType : unsigned long {
    AuxEnd = 0,
    AuxSystemCallEntry = 32, // AT_SYSINFO: the vDSO's __kernel_vsyscall
    AuxExecutableName = 31,  // AT_EXECFN: the path the program was started by
};

} // namespace kernel
