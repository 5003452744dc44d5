// The module's own heap: the operations behind its HeapEntryTable.
#pragma once

#include "heap/heap_entry_table.h"
#include "support/types.h"

void* HEAPCALL HeapAllocate(UInt32 bytes);
void HEAPCALL HeapRelease(void* block);
void* HEAPCALL HeapResize(void* block, UInt32 bytes);

// The heap's start-up values, applied by RuntimeStartup.
void HeapStartup();

// The table of this module's own heap.
extern const HeapEntryTable OwnHeapTable;
