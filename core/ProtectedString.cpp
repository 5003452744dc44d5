/*
 * Registers a string's release as its protected region's cleanup.
 */
#include "core/protected_string.h"

static void ReleaseHeldString(ProtectedRegion* region) {
    // The cast needs region at the holder's start.
    StrRelease(&reinterpret_cast<ProtectedString*>(region)->value);
}

void EnterProtectedString(ProtectedString* holder) {
    // Set before registering, so the cleanup never reads an unset pointer.
    holder->value = nullptr;
    EnterProtectedRegion(&holder->region, ReleaseHeldString);
}

void LeaveProtectedString(ProtectedString* holder) {
    LeaveProtectedRegion(&holder->region);
}
