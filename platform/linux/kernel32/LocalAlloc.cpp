// LocalAlloc: fixed blocks, each in a mapping of its own (live_blocks.h).
#include "platform/errors.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/internal/live_blocks.h"
#include "platform/linux/internal/memory_poison.h"
#include "platform/linux/kernel/memory.h"

extern "C" HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) {
    if (flags != LMEM_FIXED) {
        StoreLastError(ERROR_INVALID_PARAMETER); // only fixed memory is offered
        return nullptr;
    }
    if (bytes > LargestBlock || !ReserveLiveBlock()) {
        StoreLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    SIZE_T mapping = BlockMapping(bytes);
    BlockHeader* header = static_cast<BlockHeader*>(TakeKeptMapping(mapping));
    if (header == nullptr) {
        header = static_cast<BlockHeader*>(kernel::MapMemory(mapping));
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
