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
// Unlinks region (it is the head) and runs its clean-up.
void LeaveProtectedRegion(ProtectedRegion* region);

// The handler of every region: runs the clean-up when an unwind passes.
EXCEPTION_DISPOSITION ProtectedRegionHandler(EXCEPTION_RECORD* record, void* registration,
                                             CONTEXT* context, void* dispatcherContext);
