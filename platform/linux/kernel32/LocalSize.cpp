/*
 * Reports the size recorded in a live block's header; null or an unknown pointer gives 0 and
 * ERROR_INVALID_HANDLE.
 */
#include "platform/errors.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/internal/live_blocks.h"

extern "C" SIZE_T WINAPI LocalSize(HLOCAL memory) {
    BlockHeader* header = memory != nullptr ? LiveBlockHeader(memory) : nullptr;
    if (header == nullptr) {
        StoreLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return header->size;
}
