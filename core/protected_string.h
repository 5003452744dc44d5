// A CountedString held inside a protected region: released when the region
// is left and when a fault unwinds past it.
#pragma once

#include "faults/protected_region.h"
#include "strings/counted_string.h"

struct ProtectedString {
    ProtectedRegion region; // first: the clean-up finds the string from it
    CountedString value;
};

void EnterProtectedString(ProtectedString* holder);
void LeaveProtectedString(ProtectedString* holder);
