// The second module of the broker tests. Built like the runtime (freestanding,
// platform left undefined, to be found in the host), so it binds and
// allocates exactly as any module carrying this runtime would.
#include "tests/heap/broker_module.h"

#include "heap/broker.h"
#include "heap/heap.h"
#include "heap/heap_state.h"
#include "strings/counted_string.h"

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

MODULE_EXPORT void ModuleStartup() {
    HeapStartup();
    ActiveHeapTable = {BindingAllocate, BindingRelease, BindingResize};
}

MODULE_EXPORT HeapEntryTable* ModuleActiveTable() {
    return &ActiveHeapTable;
}

MODULE_EXPORT const HeapEntryTable* ModuleOwnTable() {
    return &OwnHeapTable;
}

MODULE_EXPORT WNDPROC ModuleBrokerProc() {
    return HeapBrokerProc;
}

MODULE_EXPORT Address ModuleRegionChain() {
    return RegionChain;
}

MODULE_EXPORT char* ModuleMakeString(const char* chars, Int32 length) {
    CountedString text = nullptr;
    StrFromChars(&text, chars, length);
    return text;
}

MODULE_EXPORT void ModuleReleaseString(char* text) {
    CountedString place = text;
    StrRelease(&place);
}
