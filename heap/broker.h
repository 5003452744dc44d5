// The heap sharing broker: binds the module's active table to the one heap
// of the process, found by name in the window-class registry.
#pragma once

#include "heap/heap_entry_table.h"
#include "platform/window_class.h"
#include "support/types.h"

// The class under which the first module to bind publishes its own table.
inline constexpr char BrokerClassName[] = "@_@_DMM1";
static_assert(sizeof(BrokerClassName) == 9, "the name is 8 characters");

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
