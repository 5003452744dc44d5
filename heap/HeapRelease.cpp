#include "heap/heap.h"
#include "core/termination.h"
#include "platform/memory.h"

void HEAPCALL HeapRelease(void* block) {
    if (reinterpret_cast<Address>(block) <= 4) {
        RaiseRuntimeError(ErrorInvalidBlock, reinterpret_cast<Address>(__builtin_return_address(0)));
    }
    LocalFree(block);
}
