#include "faults/protected_region.h"

// Until fault trapping lands a region is not registered anywhere: leaving it
// runs its clean-up, and nothing else can.
void EnterProtectedRegion(ProtectedRegion* region, RegionCleanup cleanup) {
    region->registration.Next = nullptr;
    region->registration.Handler = nullptr;
    region->cleanup = cleanup;
}

void LeaveProtectedRegion(ProtectedRegion* region) { region->cleanup(region); }
