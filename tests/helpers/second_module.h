// The interface of the tests' second module: the runtime's own sources built
// again as a shared object (a DLL on Windows) with its own heap and broker,
// exporting only this. A host links it, or loads it and looks its entries up
// by name through the function types below.
#pragma once

#include "heap/heap_entry_table.h"
#include "platform/window_class.h"
#include "support/types.h"

#if defined(_WIN32) && defined(SECOND_MODULE_BUILD)
#define MODULE_EXPORT __attribute__((dllexport))
#elif defined(_WIN32)
#define MODULE_EXPORT __attribute__((dllimport))
#else
#define MODULE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// The module's start-up values: an empty heap and an unbound table.
MODULE_EXPORT void ModuleStartup();
// The module's active table, through which its allocations go.
MODULE_EXPORT HeapEntryTable* ModuleActiveTable();
// Allocation, release and resize through the active table.
MODULE_EXPORT void* ModuleAllocate(UInt32 bytes);
MODULE_EXPORT void ModuleRelease(void* block);
MODULE_EXPORT void* ModuleResize(void* block, UInt32 bytes);
// The module's own heap: its table, its broker procedure, its region chain.
MODULE_EXPORT const HeapEntryTable* ModuleOwnTable();
MODULE_EXPORT WNDPROC ModuleBrokerProc();
MODULE_EXPORT Address ModuleRegionChain();
// A counted string of the characters, made by the module (through its table).
MODULE_EXPORT char* ModuleMakeString(const char* chars, Int32 length);
// Drops the module's reference to a counted string.
MODULE_EXPORT void ModuleReleaseString(char* text);
}

using ModuleStartupFunction = decltype(ModuleStartup);
using ModuleActiveTableFunction = decltype(ModuleActiveTable);
using ModuleOwnTableFunction = decltype(ModuleOwnTable);
using ModuleBrokerProcFunction = decltype(ModuleBrokerProc);
using ModuleRegionChainFunction = decltype(ModuleRegionChain);
using ModuleMakeStringFunction = decltype(ModuleMakeString);
using ModuleReleaseStringFunction = decltype(ModuleReleaseString);
