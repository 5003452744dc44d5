#include "heap/broker.h"

// Unbound from the start-up (HeapStartup) on: the first call through any
// slot binds all three. Zeroed before it, so that the program's static data
// has no initialised part.
HeapEntryTable ActiveHeapTable;
