// NtCurrentTeb on Windows: the thread's information block is reached through
// the fs segment, whose Self field (offset 0x18) holds the block's linear
// address. (The Linux layer has its own: linux/internal/thread_block.cpp.)
#include "platform/exceptions.h"

extern "C" TEB* NtCurrentTeb(void) {
    TEB* block;
    asm volatile("movl %%fs:0x18, %0" : "=r"(block));
    return block;
}
