// Blocks for the threads a test host starts: each maps one of its own and
// reuses the descriptor slot its inherited segment names.
#include "platform/linux/testing/host_thread_block.h"
#include "platform/linux/internal/thread_block.h"
#include "platform/linux/kernel/memory.h"
#include "platform/linux/kernel/process.h"

namespace {

// Whether the block the thread's segment reaches is its own. The first
// thread's block records no thread id: the first thread is the one whose
// id is the process's.
bool HasOwnBlock(unsigned selector) {
    if (selector == 0) {
        return false;
    }
    DWORD owner = NtCurrentTeb()->ClientId[1];
    long thread = kernel::ThreadId();
    return owner != 0 ? owner == static_cast<DWORD>(thread) : thread == kernel::ProcessId();
}

} // namespace

void StartHostThreadBlock(void) {
    unsigned selector = kernel::ThreadSegment();
    if (selector == 0) {
        StartThreadBlock();
        return;
    }
    if (HasOwnBlock(selector)) {
        return;
    }
    TEB* block = static_cast<TEB*>(kernel::MapMemory(kernel::PageSize));
    if (block == nullptr || !InstallThreadBlock(block, selector >> 3)) {
        return; // the thread keeps the segment it has
    }
    block->ClientId[0] = static_cast<DWORD>(kernel::ProcessId());
    block->ClientId[1] = static_cast<DWORD>(kernel::ThreadId());
}
