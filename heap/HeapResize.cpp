#include "heap/heap.h"
#include "platform/memory.h"
#include "support/bytes.h"

void* HEAPCALL HeapResize(void* block, UInt32 bytes) {
    void* moved = HeapAllocate(bytes);
    UInt32 old = LocalSize(block);
    CopyBytes(block, moved, static_cast<Int32>(old < bytes ? old : bytes));
    HeapRelease(block);
    return moved;
}
