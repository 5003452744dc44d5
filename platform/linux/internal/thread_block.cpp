// The thread information block, and NtCurrentTeb, which reaches it (on
// Windows an inline of the system's headers, exported by no library).
#include "platform/linux/internal/thread_block.h"
#include "platform/linux/kernel/arch_i386.h"
#include "platform/linux/kernel/memory.h"

alignas(64) TEB FirstThreadBlock;

namespace {

bool firstBlockTaken;

} // namespace

// The programs run on one thread, whose block is the layer's own, reached
// directly: no segment is set up for it, and its fs stays 0 as the kernel
// leaves it. A thread a test host starts gets a block and an fs segment of
// its own (testing/host_thread_block.h), reached through fs as on Windows:
// the block's Self field holds its address.
extern "C" TEB* NtCurrentTeb(void) {
    if (kernel::ThreadSegment() == 0) {
        return &FirstThreadBlock;
    }
    return reinterpret_cast<TEB*>(kernel::ThreadSegmentWord(__builtin_offsetof(TEB, Tib.Self)));
}

void ClearThreadBlock(TEB* block) {
    *block = {};
    block->Tib.ExceptionList = EXCEPTION_CHAIN_END;
    block->Tib.Self = &block->Tib;
}

void StartThreadBlock(void) {
    if (firstBlockTaken) {
        return;
    }
    firstBlockTaken = true;
    ClearThreadBlock(&FirstThreadBlock);
}

void RecordStackTop(const void* highest) {
    NT_TIB* tib = &NtCurrentTeb()->Tib;
    tib->StackBase =
        reinterpret_cast<LPVOID>(kernel::PageRound(reinterpret_cast<ULONG_PTR>(highest) + 1));
    tib->StackLimit = nullptr;
}
