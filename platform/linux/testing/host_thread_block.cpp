// Blocks for the threads a test host starts: each maps one of its own and
// reaches it through an fs segment of its own, as on Windows (the first
// thread's is the layer's, reached without one: internal/thread_block.cpp).
#include "platform/linux/testing/host_thread_block.h"
#include "platform/linux/internal/thread_block.h"
#include "platform/linux/kernel/memory.h"
#include "platform/linux/kernel/process.h"

namespace {

// Gives block an empty chain and points the calling thread's fs segment at
// it through the descriptor slot entry (~0 for a new one); false when the
// kernel refuses.
bool InstallThreadBlock(TEB* block, unsigned entry) {
    ClearThreadBlock(block);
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

} // namespace

void StartHostThreadBlock(void) {
    // The first thread has its block without a segment.
    if (kernel::ThreadId() == kernel::ProcessId()) {
        StartThreadBlock();
        return;
    }
    // A thread inherits its parent's segment: a thread started by one that
    // has a block of its own reaches the parent's. Its slot is reused.
    unsigned selector = kernel::ThreadSegment();
    if (selector != 0 && NtCurrentTeb()->ClientId[1] == static_cast<DWORD>(kernel::ThreadId())) {
        return;
    }
    TEB* block = static_cast<TEB*>(kernel::MapMemory(kernel::PageSize));
    if (block == nullptr || !InstallThreadBlock(block, selector != 0 ? selector >> 3 : ~0u)) {
        return; // the thread keeps the block it reaches
    }
    block->ClientId[0] = static_cast<DWORD>(kernel::ProcessId());
    block->ClientId[1] = static_cast<DWORD>(kernel::ThreadId());
}
