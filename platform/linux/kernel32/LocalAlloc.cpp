// LocalAlloc: fixed blocks, each in a mapping of its own or in the static
// block (live_blocks.h).
#include "platform/errors.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/internal/live_blocks.h"
#include "platform/linux/internal/memory_poison.h"
#include "platform/linux/kernel/memory.h"

namespace {

// A mapping for a block of bytes: a kept one, else a new one; null when the
// system has no memory for it or for the table's entry.
BlockHeader* MapBlock(SIZE_T mapping) {
    if (!ReserveLiveBlock()) {
        return nullptr;
    }
    void* base = TakeKeptMapping(mapping);
    if (base == nullptr) {
        base = kernel::MapMemory(mapping);
    }
    return static_cast<BlockHeader*>(base);
}

} // namespace

extern "C" HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) {
    if (flags != LMEM_FIXED) {
        StoreLastError(ERROR_INVALID_PARAMETER); // only fixed memory is offered
        return nullptr;
    }
    BlockHeader* header = TakeStaticBlock(bytes);
    SIZE_T mapping = StaticBlockSpan;
    if (header == nullptr && bytes <= LargestBlock) {
        mapping = BlockMapping(bytes);
        header = MapBlock(mapping);
    }
    if (header == nullptr) {
        StoreLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Past the block's bytes, up to the mapping's end, nothing may be touched.
    MarkUnusable(header, mapping);
    MarkUsable(header, sizeof(BlockHeader) + bytes);
    header->tag = LiveTag;
    header->size = bytes;
    header->mapping = mapping;
    RecordLiveBlock(header + 1);
    return header + 1;
}
