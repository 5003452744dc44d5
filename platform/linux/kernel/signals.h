// Signals: actions, masks and the alternate stack. The records the kernel
// hands a handler (siginfo, ucontext) are laid out in arch_i386.h.
#pragma once

#include "platform/linux/kernel/arch_i386.h"

namespace kernel {

enum Signal : int {
    SignalInterrupt = 2,
    SignalIllegal = 4,
    SignalTrap = 5,
    SignalAbort = 6,
    SignalBus = 7,
    SignalFloat = 8,
    SignalSegment = 11,
    SignalPipe = 13,
    SignalFileSize = 25,
};

inline void AddSignal(SignalSet* set, int signal) {
    set->bits[(signal - 1) / 32] |= 1UL << ((signal - 1) % 32);
}
inline bool HasSignal(const SignalSet& set, int signal) {
    return (set.bits[(signal - 1) / 32] & (1UL << ((signal - 1) % 32))) != 0;
}
// Whether a signal is in both sets.
inline bool SharesSignal(const SignalSet& a, const SignalSet& b) {
    return ((a.bits[0] & b.bits[0]) | (a.bits[1] & b.bits[1])) != 0;
}

constexpr unsigned long ActionInfo = 0x00000004;     // SA_SIGINFO
constexpr unsigned long ActionRestorer = 0x04000000; // SA_RESTORER
constexpr unsigned long ActionOnStack = 0x08000000;  // SA_ONSTACK

// SIG_DFL and SIG_IGN.
constexpr unsigned long HandlerDefault = 0;
constexpr unsigned long HandlerIgnore = 1;

enum MaskHow : int { MaskBlock = 0, MaskUnblock = 1 };

inline long SetSignalAction(int signal, const SignalAction* action, SignalAction* previous) {
    return Call(CallSignalAction, signal, reinterpret_cast<long>(action),
                reinterpret_cast<long>(previous), sizeof(SignalSet));
}
inline long SetSignalMask(int how, const SignalSet* set, SignalSet* previous) {
    return Call(CallSignalMask, how, reinterpret_cast<long>(set), reinterpret_cast<long>(previous),
                sizeof(SignalSet));
}
inline long SignalThread(long process, long thread, int signal) {
    return Call(CallSignalThread, process, thread, signal);
}

inline long SetSignalStack(const SignalStack* stack) {
    return Call(CallSignalStack, reinterpret_cast<long>(stack), 0);
}

// si_code values the translation tells apart.
constexpr int CodeKernel = 0x80;       // SI_KERNEL
constexpr int CodeIntegerDivide = 1;   // FPE_INTDIV
constexpr int CodeIntegerOverflow = 2; // FPE_INTOVF
constexpr int CodeFloatDivide = 3;     // FPE_FLTDIV
constexpr int CodeFloatOverflow = 4;   // FPE_FLTOVF
constexpr int CodeFloatUnderflow = 5;  // FPE_FLTUND
constexpr int CodeFloatInexact = 6;    // FPE_FLTRES
constexpr int CodePrivileged = 5;      // ILL_PRVOPC
constexpr int CodeNotMapped = 1;       // SEGV_MAPERR

} // namespace kernel
