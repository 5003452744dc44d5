// LocalAlloc, LocalFree and LocalSize: fixed blocks from the host's malloc,
// each behind a small header that records its exact size.
#include "platform/memory.h"

#include "platform/errors.h"
#include "platform/linux/failure_point.h"
#include "platform/linux/host.h"
#include "platform/linux/memory_blocks.h"

#include <stdint.h>
#include <stdlib.h>

#include <unordered_set>

namespace {

// 16 bytes keep the block on malloc's 16-byte alignment.
struct BlockHeader {
    DWORD tag;
    SIZE_T size;
    DWORD unused[2];
};
static_assert(sizeof(BlockHeader) == 16);

constexpr DWORD LiveTag = 0x4B4C424C;  // "LBLK"
constexpr DWORD FreedTag = 0x44455246; // "FRED"

// The blocks LocalAlloc gave and LocalFree has not taken back. A pointer is
// looked up here before anything in front of it is read: a freed block may
// have gone back to the system, and any other pointer may sit at the start
// of a mapping.
std::unordered_set<uintptr_t>& LiveBlocks() {
    static std::unordered_set<uintptr_t> live;
    return live;
}

// The header of a block LocalAlloc gave, or null. A pointer that is not such
// a block would corrupt the host's heap if handed to free, so it is refused.
BlockHeader* HeaderOf(HLOCAL memory) {
    uintptr_t address = reinterpret_cast<uintptr_t>(memory);
    if (LiveBlocks().count(address) == 0) {
        return nullptr;
    }
    BlockHeader* header = reinterpret_cast<BlockHeader*>(address) - 1;
    return header->tag == LiveTag ? header : nullptr;
}

} // namespace

long LocalBlockCount;

extern "C" HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) {
    if (FailureDue("LocalAlloc")) {
        return nullptr;
    }
    if ((flags & ~static_cast<UINT>(LMEM_FIXED | LMEM_ZEROINIT)) != 0) {
        StoreLastError(ERROR_INVALID_PARAMETER); // only fixed memory is offered
        return nullptr;
    }
    if (bytes > SIZE_MAX - sizeof(BlockHeader)) {
        StoreLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    size_t total = sizeof(BlockHeader) + bytes;
    void* block = (flags & LMEM_ZEROINIT) != 0 ? calloc(1, total) : malloc(total);
    if (block == nullptr) {
        StoreLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    BlockHeader* header = static_cast<BlockHeader*>(block);
    header->tag = LiveTag;
    header->size = bytes;
    LiveBlocks().insert(reinterpret_cast<uintptr_t>(header + 1));
    ++LocalBlockCount;
    return header + 1;
}

extern "C" HLOCAL WINAPI LocalFree(HLOCAL memory) {
    if (FailureDue("LocalFree")) {
        return memory;
    }
    if (memory == nullptr) {
        return nullptr;
    }
    BlockHeader* header = HeaderOf(memory);
    if (header == nullptr) {
        StoreLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    header->tag = FreedTag;
    LiveBlocks().erase(reinterpret_cast<uintptr_t>(memory)); // a second LocalFree is refused
    free(header);
    --LocalBlockCount;
    return nullptr;
}

extern "C" SIZE_T WINAPI LocalSize(HLOCAL memory) {
    if (FailureDue("LocalSize")) {
        return 0;
    }
    BlockHeader* header = memory != nullptr ? HeaderOf(memory) : nullptr;
    if (header == nullptr) {
        StoreLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return header->size;
}
