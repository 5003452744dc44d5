// The interface of the test's second module: a shared object built from the
// runtime's own sources, with its own heap and broker, exporting only this.
#pragma once

#include "heap/heap_entry_table.h"
#include "platform/window_class.h"
#include "support/types.h"

extern "C" {
// The module's start-up values: an empty heap and an unbound table.
typedef void ModuleStartupFunction();
// The module's active table, through which its allocations go.
typedef HeapEntryTable* ModuleActiveTableFunction();
// The module's own heap: its table, its broker procedure, its region chain.
typedef const HeapEntryTable* ModuleOwnTableFunction();
typedef WNDPROC ModuleBrokerProcFunction();
typedef Address ModuleRegionChainFunction();
// A counted string of the characters, made by the module (through its table).
typedef char* ModuleMakeStringFunction(const char* chars, Int32 length);
// Drops the module's reference to a counted string.
typedef void ModuleReleaseStringFunction(char* text);
}
