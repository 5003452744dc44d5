// The three entries through which every allocation of a module goes.
//
// The entries use the stdcall convention (HEAPCALL) on every platform we
// build for: the callee removes its arguments, as in every Win32 interface.
// The table is the protocol between modules that share one heap: a module
// that finds another's table reads three consecutive entries in this order.
#pragma once

#include "support/types.h"

#define HEAPCALL __attribute__((stdcall))

struct HeapEntryTable {
    void*(HEAPCALL* allocate)(UInt32 bytes);         // null for 0 bytes
    void(HEAPCALL* release)(void* block);            // a live block, once
    void*(HEAPCALL* resize)(void* block, UInt32 bytes); // possibly the same block
};

// The module's active table: every allocation of this module goes through it.
extern HeapEntryTable ActiveHeapTable;
