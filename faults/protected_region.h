// A protected region: a registration in the thread's chain whose clean-up
// runs when the region is left normally and when a fault unwinds it.
#pragma once

#include "platform/exceptions.h"

struct ProtectedRegion;
typedef void (*RegionCleanup)(ProtectedRegion* region);

struct ProtectedRegion {
    EXCEPTION_REGISTRATION_RECORD registration; // first: the chain points here
    RegionCleanup cleanup;
};

// Links region at the head of the thread's chain.
void EnterProtectedRegion(ProtectedRegion* region, RegionCleanup cleanup);
// Unlinks region wherever it is in the chain, together with every
// registration still above it (those belong to frames that have returned),
// then runs its clean-up.
void LeaveProtectedRegion(ProtectedRegion* region);
