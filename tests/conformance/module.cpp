// The suite's second module: the runtime again, in a DLL (a shared object
// on Linux) with its own heap and broker, exporting only what the host
// needs to watch the binding.
#include "tests/conformance/module.h"
#include "heap/heap.h"
#include "platform/win32.h"

void ModuleStart() {
    HeapStartup();
}

void* ModuleAllocate(UInt32 bytes) {
    return ActiveHeapTable.allocate(bytes);
}

void ModuleRelease(void* block) {
    ActiveHeapTable.release(block);
}

void* ModuleResize(void* block, UInt32 bytes) {
    return ActiveHeapTable.resize(block, bytes);
}

const HeapEntryTable* ModuleOwnTable() {
    return &OwnHeapTable;
}

const HeapEntryTable* ModuleActiveTable() {
    return &ActiveHeapTable;
}

#if defined(_WIN32)
// The DLL's entry: nothing to do on load or unload; the host starts the
// module's heap explicitly, as the Linux host does.
extern "C" BOOL WINAPI ModuleEntry(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
#endif
