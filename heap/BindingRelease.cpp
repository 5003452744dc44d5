#include "heap/broker.h"

// Binds, then jumps through the bound release slot with the caller's
// arguments and return address still on the stack as they came: the bound
// entry returns straight to the caller, and a heap error raised in it names
// the caller's place. Only a jump guarantees that, hence assembly.
__attribute__((naked)) void HEAPCALL BindingRelease(void*) {
    // clang-format off
    asm("subl $12, %esp\n\t" // the call below sees a 16-byte aligned stack
        "call " BROKER_SYMBOL(BindSharedHeap) "\n\t"
        "addl $12, %esp\n\t"
        "call 1f\n" // the slot's address, relative to here: no text relocation
        "1:\n\t"
        "popl %eax\n\t"
        "jmp *" BROKER_SYMBOL(ActiveHeapTable) "+4-1b(%eax)");
    // clang-format on
}
