// Stand-in until the block heap lands: every block is a system allocation.
#include "heap/heap.h"
#include "core/termination.h"
#include "platform/memory.h"

void* HEAPCALL HeapAllocate(UInt32 bytes) {
    if (bytes == 0) {
        return nullptr;
    }
    void* block = LocalAlloc(LMEM_FIXED, bytes);
    if (block == nullptr) {
        RaiseRuntimeError(ErrorOutOfMemory, reinterpret_cast<Address>(__builtin_return_address(0)));
    }
    return block;
}
