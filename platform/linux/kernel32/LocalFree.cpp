/*
 * Releases a block through its header. Null succeeds at once; a pointer without a live header is
 * handed back with ERROR_INVALID_HANDLE.
 */
#include "platform/errors.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/internal/live_blocks.h"

extern "C" HLOCAL WINAPI LocalFree(HLOCAL memory) {
    if (memory == nullptr) {
        return nullptr;
    }
    BlockHeader* header = LiveBlockHeader(memory);
    if (header == nullptr) {
        // Returning the pointer itself signals failure; null means success.
        StoreLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    ForgetLiveBlock(memory);
    header->tag = 0;
    if (IsStaticBlock(header)) {
        GiveBackStaticBlock();
    } else {
        KeepMapping(header, header->mapping);
    }
    return nullptr;
}
