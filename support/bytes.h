// Byte moves shared by every runtime component.
#pragma once

#include "support/types.h"

// Copies count bytes; correct for overlapping areas. A count of 0 or less,
// or equal addresses, copy nothing.
void CopyBytes(const void* source, void* destination, Int32 count);

// Stores count copies of value; a negative count stores nothing.
void FillBytes(void* destination, Int32 count, Byte value);
