// The string operations' own steps: allocation through the module's heap
// table and reference dropping, shared by the operations that replace a
// place's value.
#pragma once

#include "strings/counted_string.h"

// n <= 0 gives null; else a new block with refCount 1, length n, the
// characters uninitialised and the terminator set.
CountedString StrAllocate(Int32 length);
// Drops one reference of value: a heap string whose count reaches 0 goes
// back to the heap; null and literals are left alone.
void StrDropReference(CountedString value);
