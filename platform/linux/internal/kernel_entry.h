// The entry the layer's system calls take into the kernel.
#pragma once

#include "platform/linux/kernel/arch_i386.h"

// Calls enter through entry, the vDSO's __kernel_vsyscall from AT_SYSINFO;
// 0 (no such entry in the vector) takes the int $0x80 trap. Every start
// calls it before its first system call.
void UseKernelEntry(unsigned long entry);

// Where a signal that came during a system call names the program: the
// instruction after the call into the entry when eip lies in the entry (the
// vDSO's code or the trap's, outside the program's), else eip itself. esp is
// the stack pointer at the signal.
unsigned long CallSiteOf(unsigned long eip, unsigned long esp);
