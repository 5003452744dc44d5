// The heap sharing broker: binds the module's active table to the one heap
// of the process, found by name in the window-class registry.
#pragma once

#include "heap/heap_entry_table.h"
#include "platform/window_class.h"
#include "support/types.h"

// The class under which the first module to bind publishes its own table.
inline constexpr char BrokerClassName[] = "@_@_DMM1";
static_assert(sizeof(BrokerClassName) == 9, "the name is 8 characters");

// The assembler's name of a C symbol, for the binding stubs: the target's
// label prefix ("_" on 32-bit Windows, none on Linux) in front of it.
#define BROKER_STRINGIFY(text) #text
#define BROKER_EXPAND_STRINGIFY(text) BROKER_STRINGIFY(text)
#define BROKER_SYMBOL(name) BROKER_EXPAND_STRINGIFY(__USER_LABEL_PREFIX__) #name

// The body of a binding stub (a naked function): binds, then jumps through
// the active table's slot at byte offset SLOT with the caller's arguments and
// return address still on the stack as they came, so the bound entry returns
// straight to the caller and a heap error raised in it names the caller's
// place. Only a jump guarantees that, hence assembly. The slot is reached
// relative to the code (no text relocation); the call to BindSharedHeap sees
// a 16-byte aligned stack.
// clang-format off
#define BINDING_STUB_BODY(SLOT)                                                 \
    asm("subl $12, %esp\n\t"                                                    \
        "call " BROKER_SYMBOL(BindSharedHeap) "\n\t"                            \
        "addl $12, %esp\n\t"                                                    \
        "call 1f\n"                                                             \
        "1:\n\t"                                                                \
        "popl %eax\n\t"                                                         \
        "jmp *" BROKER_SYMBOL(ActiveHeapTable) "+" #SLOT "-1b(%eax)")
// clang-format on

// Finds or registers the broker class under the main module's handle and
// copies the table its window procedure answers into ActiveHeapTable.
// C names: the binding stubs, written in assembly, call it.
extern "C" void BindSharedHeap();

// The three binding stubs, the active table's first entries. Each binds,
// then goes on in the bound slot of the same name with its arguments as they
// came, so that entry returns straight to the stub's caller. They reach
// BindSharedHeap and ActiveHeapTable by relative addresses, so in a shared
// object the runtime is built with hidden visibility (each module binds its
// own table).
extern "C" void* HEAPCALL BindingAllocate(UInt32 bytes);
extern "C" void HEAPCALL BindingRelease(void* block);
extern "C" void* HEAPCALL BindingResize(void* block, UInt32 bytes);

// The broker class's window procedure: WM_USER answers the address of this
// module's own table; every other message goes to DefWindowProcA.
LRESULT CALLBACK HeapBrokerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
