// The interface of the suite's second module.
#pragma once

#include "heap/heap_entry_table.h"
#include "support/types.h"

#if defined(_WIN32) && defined(CONFORMANCE_MODULE)
#define MODULE_EXPORT __attribute__((dllexport))
#elif defined(_WIN32)
#define MODULE_EXPORT __attribute__((dllimport))
#else
#define MODULE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// The module's heap start-up values; its table stays unbound.
MODULE_EXPORT void ModuleStart();
// Allocation, release and resize through the module's active table.
MODULE_EXPORT void* ModuleAllocate(UInt32 bytes);
MODULE_EXPORT void ModuleRelease(void* block);
MODULE_EXPORT void* ModuleResize(void* block, UInt32 bytes);
// The module's own heap table and its active one.
MODULE_EXPORT const HeapEntryTable* ModuleOwnTable();
MODULE_EXPORT const HeapEntryTable* ModuleActiveTable();
}
