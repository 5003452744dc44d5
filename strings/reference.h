// Reference dropping shared by the operations that replace a place's value.
#pragma once

#include "strings/counted_string.h"

// Drops one reference of value: a heap string whose count reaches 0 goes
// back to the heap; null and literals are left alone.
void StrDropReference(CountedString value);
