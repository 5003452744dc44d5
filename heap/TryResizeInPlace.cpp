#include "heap/heap.h"
#include "heap/heap_poisoning.h"
#include "heap/heap_state.h"
#include "support/runtime_error.h"

// No large-block threshold here: a small block may grow past 32756 bytes
// while the free block after it has room. Large blocks always move.
__attribute__((noinline)) bool HEAPCALL TryResizeInPlace(void* pointer, UInt32 bytes) {
    Address location = reinterpret_cast<Address>(__builtin_return_address(0));
    if (reinterpret_cast<Address>(pointer) <= HeaderSize) {
        RaiseRuntimeError(ErrorInvalidBlock, location);
    }
    // A count that wraps when rounded up to a block size fits no block.
    if (bytes > 0xFFFFFFFFu - 7) {
        return false;
    }
    UInt32 size = BlockSizeFor(bytes);
    Address block = BlockOf(pointer);
    UInt32 header = HeaderOf(block);
    if ((header & InUse) == 0) {
        return false;
    }
    UInt32 current = header & SizeBits;
    if (size > current) {
        Address next = block + current;
        UInt32 nextHeader = HeaderOf(next);
        if ((nextHeader & InUse) != 0 || nextHeader < size - current) {
            return false;
        }
        // A free neighbour is taken in only when its size fits the area and
        // its tag repeats it, as release requires: a corrupt size must not
        // grow the block over the blocks beyond.
        if (nextHeader > BlockArea - current || TagOf(next, nextHeader) != nextHeader) {
            RaiseRuntimeError(ErrorInvalidBlock, location);
        }
        RingRemove(next);
        current += nextHeader;
    }
    UInt32 spare = current - size;
    UInt32 kept = header & (InUse | PreviousFree);
    if (spare < SmallestBlock) {
        HeaderOf(block + current) &= ~PreviousFree;
        HeaderOf(block) = kept | current;
        MarkBlockInUse(block, current, bytes);
        return true;
    }
    HeaderOf(block) = kept | size;
    MarkBlockInUse(block, size, bytes);
    Address tail = block + size;
    HeaderOf(tail) = spare | InUse;
    HeapRelease(PointerOf(tail));
    return true;
}
