#include "heap/heap.h"
#include "heap/heap_poisoning.h"
#include "heap/heap_state.h"
#include "platform/memory.h"
#include "support/bytes.h"
#include "support/runtime_error.h"

__attribute__((noinline)) void* HEAPCALL HeapResize(void* pointer, UInt32 bytes) {
    Address location = reinterpret_cast<Address>(__builtin_return_address(0));
    if (TryResizeInPlace(pointer, bytes)) {
        return pointer;
    }
    void* moved = HeapAllocate(bytes);
    Address block = BlockOf(pointer);
    UInt32 header = HeaderOf(block);
    UInt32 old = 0;
    if ((header & InUse) != 0) {
        old = (header & SizeBits) - HeaderSize;
    } else if (header == 0) {
        // A large block holds what the system gave it, less its link and
        // header. The system answers 0 for an allocation it does not know:
        // no size means no live block, refused before a byte is copied.
        SIZE_T size = LocalSize(reinterpret_cast<HLOCAL>(block - RegionLinkSize));
        if (size < RegionLinkSize + HeaderSize) {
            RaiseRuntimeError(ErrorInvalidBlock, location);
        }
        old = size - (RegionLinkSize + HeaderSize);
    }
    // Any other header is no live block: nothing is copied from it, and the
    // release below refuses it.
    UInt32 copied = old < bytes ? old : bytes;
    // The copy reads the whole usable size, past what was asked for; the
    // release below poisons it all again.
    UnpoisonBytes(reinterpret_cast<Address>(pointer), copied);
    CopyBytes(pointer, moved, static_cast<Int32>(copied));
    HeapRelease(pointer);
    return moved;
}
