// The text-file layer's own steps shared by its write operations.
#pragma once

#include "support/types.h"
#include "textfile/text_file.h"

// The decimal form of value, right-aligned in width (capped at capacity),
// into the text starting with the length byte at dest.
void FormatDecimal(Int32 value, Int32 width, UInt8* dest, Int32 capacity);

// The first step of every write: true when the record is open for output,
// after opening StdOutput if it was not; else records 105.
bool TextOutputGate(TextFileRecord* record);
