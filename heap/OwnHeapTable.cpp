#include "heap/heap.h"

// The order of the entries is the protocol between modules that share a heap.
const HeapEntryTable OwnHeapTable = {HeapAllocate, HeapRelease, HeapResize};
