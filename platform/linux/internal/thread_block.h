// The thread information block of the Linux layer: the programs' one thread
// has the layer's own, which NtCurrentTeb returns directly; a thread a test
// host starts gets one reached through its fs segment, as on Windows.
#pragma once

#include "platform/exceptions.h"

// The block's leading part, at the offsets Windows gives these fields.
struct TEB {
    NT_TIB Tib;                // 0x00: the chain's head, as at fs:[0]; Self at 0x18
    LPVOID EnvironmentPointer; // 0x1C
    DWORD ClientId[2];         // 0x20: process and thread
    LPVOID ActiveRpcHandle;    // 0x28
    LPVOID ThreadLocalStorage; // 0x2C
    LPVOID ProcessEnvironment; // 0x30
    DWORD LastErrorValue;      // 0x34
};
static_assert(__builtin_offsetof(TEB, Tib.Self) == 0x18);
static_assert(__builtin_offsetof(TEB, LastErrorValue) == 0x34);

// The first thread's block: the thread that has no fs segment of its own.
extern TEB FirstThreadBlock;

// Gives the first thread its block, with an empty chain. Once; later calls
// change nothing. (A thread the host starts gets one in the test hosts
// alone: testing/host_thread_block.h.)
void StartThreadBlock(void);
// Clears block and gives it an empty chain.
void ClearThreadBlock(TEB* block);
// Records the top of the thread's stack in its block (StackBase): the page
// boundary above highest, the highest address the stack holds. StackLimit
// stays 0 until a fault asks for the stack's range (stack_overflow.h).
void RecordStackTop(const void* highest);
