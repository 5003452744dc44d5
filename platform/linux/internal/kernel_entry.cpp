// Where the layer's system calls enter the kernel (arch_i386.h): the vDSO's
// entry, or the trap where the auxiliary vector names none.
#include "platform/linux/internal/kernel_entry.h"

KERNEL_TRAP_ENTRY(KernelTrapEntry);

// Null until a start names the entry (UseKernelEntry), before any call: the
// programs' static data starts zeroed, with no initialised part.
void (*kernel::KernelEntry)(void);

void UseKernelEntry(unsigned long entry) {
    kernel::KernelEntry =
        entry != 0 ? reinterpret_cast<void (*)(void)>(entry) : kernel::KernelTrapEntry;
}

namespace {

// The program's code, as the default link lays it out.
extern "C" const unsigned char __executable_start[];
extern "C" const unsigned char __etext[];

// The entries' code: the vDSO's pushes three registers, enters the kernel
// and pops them again in a few instructions; the trap is int $0x80 and ret.
constexpr unsigned long FastEntryLength = 64;
constexpr unsigned long TrapEntryLength = 3;
constexpr unsigned long EntryFrameWords = 4;

bool FollowsEntryCall(unsigned long address) {
    unsigned long start = reinterpret_cast<unsigned long>(__executable_start);
    unsigned long end = reinterpret_cast<unsigned long>(__etext);
    // `call *KernelEntry`, as kernel::Call is compiled.
    if (address < start + kernel::IndirectCallLength || address > end) {
        return false;
    }
    return kernel::IsIndirectCallThrough(
        reinterpret_cast<const unsigned char*>(address - kernel::IndirectCallLength),
        &kernel::KernelEntry);
}

} // namespace

unsigned long CallSiteOf(unsigned long eip, unsigned long esp) {
    unsigned long entry = reinterpret_cast<unsigned long>(kernel::KernelEntry);
    bool trap = kernel::KernelEntry == kernel::KernelTrapEntry;
    if (eip - entry >= (trap ? TrapEntryLength : FastEntryLength)) {
        return eip;
    }
    // The return address lies above what the entry pushed.
    const unsigned long* stack = reinterpret_cast<const unsigned long*>(esp);
    for (unsigned long i = 0; i < EntryFrameWords; ++i) {
        if (FollowsEntryCall(stack[i])) {
            return stack[i];
        }
    }
    return eip;
}
