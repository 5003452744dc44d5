// Each thread's information block, reached through its fs segment.
#include "platform/linux/internal/thread_block.h"
#include "platform/linux/kernel/memory.h"
#include "platform/linux/kernel/process.h"

namespace {

// The first thread's block: the programs run on this thread alone.
alignas(64) TEB firstBlock;
bool firstBlockTaken;

} // namespace

bool InstallThreadBlock(TEB* block, unsigned entry) {
    *block = {};
    block->Tib.ExceptionList = EXCEPTION_CHAIN_END;
    block->Tib.Self = &block->Tib;
    kernel::SegmentDescriptor descriptor = {};
    descriptor.entry = entry;
    descriptor.base = reinterpret_cast<unsigned>(block);
    descriptor.limit = 0xFFF;
    descriptor.flags = kernel::Segment32Bit | kernel::SegmentUsable;
    if (kernel::Failed(kernel::SetThreadArea(&descriptor))) {
        return false;
    }
    kernel::LoadThreadSegment(kernel::GlobalSelector(descriptor.entry));
    return true;
}

void StartThreadBlock(void) {
    if (firstBlockTaken) {
        return;
    }
    firstBlockTaken = true;
    InstallThreadBlock(&firstBlock, ~0u);
}

void RecordStackTop(const void* highest) {
    NT_TIB* tib = &NtCurrentTeb()->Tib;
    tib->StackBase =
        reinterpret_cast<LPVOID>(kernel::PageRound(reinterpret_cast<ULONG_PTR>(highest) + 1));
    tib->StackLimit = nullptr;
}
