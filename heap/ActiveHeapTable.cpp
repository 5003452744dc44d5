#include "heap/heap.h"

HeapEntryTable ActiveHeapTable = {HeapAllocate, HeapRelease, HeapResize};
