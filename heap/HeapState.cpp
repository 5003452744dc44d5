#include "heap/heap_state.h"

// Their start-up values come from HeapStartup.
FreeRingRecord FreeRing;
Address SearchStart;
Address RegionChain;
