#include "heap/heap.h"

const HeapEntryTable OwnHeapTable = {HeapAllocate, HeapRelease, HeapResize};

void HeapStartup() {}
