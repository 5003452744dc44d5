// NtCurrentTeb, the same on both hosts: the thread's information block is
// reached through the fs segment, whose Self field (offset 0x18) holds the
// block's linear address. On Windows the system points fs at it; the Linux
// layer gives each thread a block and a segment of its own
// (linux/internal/thread_block.cpp).
#include "platform/exceptions.h"

extern "C" TEB* NtCurrentTeb(void) {
    TEB* block;
    asm volatile("movl %%fs:0x18, %0" : "=r"(block));
    return block;
}
