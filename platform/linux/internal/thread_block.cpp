// Each thread's information block, reached through its fs segment.
#include "platform/linux/internal/thread_block.h"
#include "platform/linux/kernel/memory.h"
#include "platform/linux/kernel/process.h"

namespace {

// The first thread's block; later threads map one of their own.
alignas(64) TEB firstBlock;
bool firstBlockTaken;

unsigned SegmentSelector() {
    unsigned selector;
    asm volatile("movl %%fs, %0" : "=r"(selector));
    return selector & 0xFFFF;
}

void LoadSegment(unsigned selector) {
    asm volatile("movl %0, %%fs" : : "r"(selector) : "memory");
}

// Whether the block the thread's segment reaches is its own. The first
// thread's block records no thread id (asking would cost the program a
// system call at every start): the first thread is the one whose id is the
// process's.
bool HasOwnBlock(unsigned selector) {
    if (selector == 0) {
        return false;
    }
    DWORD owner = NtCurrentTeb()->ClientId[1];
    long thread = kernel::ThreadId();
    return owner != 0 ? owner == static_cast<DWORD>(thread) : thread == kernel::ProcessId();
}

} // namespace

void StartThreadBlock(void) {
    unsigned selector = SegmentSelector();
    // A thread started by the host inherits its parent's segment: the block
    // it reaches is then not its own.
    if (HasOwnBlock(selector)) {
        return;
    }
    TEB* block = &firstBlock;
    if (firstBlockTaken) {
        block = static_cast<TEB*>(kernel::MapMemory(kernel::PageSize));
        if (block == nullptr) {
            return; // the thread keeps the segment it has
        }
    }
    *block = {};
    block->Tib.ExceptionList = EXCEPTION_CHAIN_END;
    block->Tib.Self = &block->Tib;
    if (firstBlockTaken) {
        block->ClientId[0] = static_cast<DWORD>(kernel::ProcessId());
        block->ClientId[1] = static_cast<DWORD>(kernel::ThreadId());
    }
    firstBlockTaken = true;
    kernel::SegmentDescriptor descriptor = {};
    // A thread of the host reuses the slot its segment already names.
    descriptor.entry = selector != 0 ? selector >> 3 : ~0u;
    descriptor.base = reinterpret_cast<unsigned>(block);
    descriptor.limit = 0xFFF;
    descriptor.flags = kernel::Segment32Bit | kernel::SegmentUsable;
    if (kernel::Failed(kernel::SetThreadArea(&descriptor))) {
        return;
    }
    // A selector of the global table (bit 2 clear), at user privilege (3).
    LoadSegment(descriptor.entry << 3 | 3);
}

void RecordStackTop(const void* highest) {
    NT_TIB* tib = &NtCurrentTeb()->Tib;
    tib->StackBase =
        reinterpret_cast<LPVOID>(kernel::PageRound(reinterpret_cast<ULONG_PTR>(highest) + 1));
    tib->StackLimit = nullptr;
}
