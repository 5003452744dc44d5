#include "heap/broker.h"

// Unbound after load: the first call through any slot binds all three.
HeapEntryTable ActiveHeapTable = {BindingAllocate, BindingRelease, BindingResize};
