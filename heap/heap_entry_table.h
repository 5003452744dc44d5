// The three entries through which every allocation of a module goes.
//
// The table is the protocol between modules that share one heap: a module
// that finds another's table (through the broker, heap/broker.h) reads three
// consecutive entries in this order and calls them from its own code.
//
// Calling convention: stdcall (HEAPCALL) on every platform we build for. The
// arguments are 32-bit words on the stack, the first lowest; the callee
// removes them; the result comes back in EAX; EBX, ESI, EDI and EBP survive.
// It is the convention of every Win32 interface, so any compiler that can
// call Win32 can call the table, and the binding stubs can hand a call on
// with a jump.
//
// Unloading: a module that registers the broker class stays loaded for the
// life of the process, whatever its users do. Every bound module calls its
// entries and keeps blocks in its heap, and the class is never unregistered;
// the Linux layer's window-class registry keeps the module of each registered
// window procedure loaded (platform/linux/internal/window_class_registry.h). Windows'
// own registry does not, so there the rule holds only while the registering
// module is one that is never unloaded (the program itself, normally). A
// module that only bound to another's heap may be unloaded: the blocks it
// allocated live on in the registering module's heap.
#pragma once

#include "support/types.h"

#define HEAPCALL __attribute__((stdcall))

struct HeapEntryTable {
    void*(HEAPCALL* allocate)(UInt32 bytes);            // null for 0 bytes
    void(HEAPCALL* release)(void* block);               // a live block, once
    void*(HEAPCALL* resize)(void* block, UInt32 bytes); // possibly the same block
};

// The module's active table: every allocation of this module goes through it.
extern HeapEntryTable ActiveHeapTable;
