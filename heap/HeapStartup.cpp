#include "heap/broker.h"
#include "heap/heap.h"
#include "heap/heap_state.h"

// An empty ring (the sentinel alone), the search starting at it, no regions,
// and the active table unbound: its three binding stubs.
void HeapStartup() {
    ActiveHeapTable = {BindingAllocate, BindingRelease, BindingResize};
    FreeRing.size = 0;
    FreeRing.previous = RingSentinel();
    FreeRing.next = RingSentinel();
    SearchStart = RingSentinel();
    RegionChain = 0;
}
