// The tests' second module. Built like the runtime (freestanding; on Linux
// its Win32 calls stay undefined, to be found in the host), so it binds and
// allocates exactly as any module carrying this runtime would.
#include "tests/helpers/second_module.h"

#include "heap/broker.h"
#include "heap/heap.h"
#include "heap/heap_state.h"
#include "platform/win32.h"
#include "strings/counted_string.h"

void ModuleStartup() {
    HeapStartup();
}

HeapEntryTable* ModuleActiveTable() {
    return &ActiveHeapTable;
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

WNDPROC ModuleBrokerProc() {
    return HeapBrokerProc;
}

Address ModuleRegionChain() {
    return RegionChain;
}

char* ModuleMakeString(const char* chars, Int32 length) {
    CountedString text = nullptr;
    StrFromChars(&text, chars, length);
    return text;
}

void ModuleReleaseString(char* text) {
    CountedString place = text;
    StrRelease(&place);
}

#if defined(_WIN32)
// The DLL's entry: nothing to do on load or unload; the host starts the
// module's heap itself, as the Linux hosts do.
extern "C" BOOL WINAPI ModuleEntry(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
#endif
