// The command-line arguments: a tokenizer over the raw command line.
#pragma once

#include "strings/counted_string.h"
#include "support/types.h"

// Reads one token at cursor into out (releasing what out held); returns the
// cursor just past the token. An empty token comes back only at the end.
const char* NextArgument(const char* cursor, CountedString* out);
// The number of arguments after the program's own token.
Int32 ArgumentCount();
// Argument index into out; 0 is the program module's path. An index past the
// last argument, or negative, gives the empty string.
void ArgumentAt(Int32 index, CountedString* out);
