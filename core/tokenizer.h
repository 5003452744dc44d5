// The scanning steps shared by the argument routines.
#pragma once

#include "support/types.h"

// Skips separators (bytes 1 to 32) and empty quote pairs in front of a token.
const char* SkipToToken(const char* cursor);
// The scratch area a token is collected in.
constexpr Int32 TokenScratchSize = 256;
// Collects the token at cursor (which SkipToToken has positioned): counts
// all its bytes into *count and copies the first capacity of them to dest
// (capacity 0: none, and dest may be null). Returns the cursor just past
// the token.
const char* ScanToken(const char* cursor, char* dest, Int32 capacity, Int32* count);
// Skips count tokens from cursor without storing them; stops at the end of
// the line when it holds fewer.
const char* SkipTokens(const char* cursor, Int32 count);
