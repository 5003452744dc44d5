/*
 * Links a region only once its fields are filled, since from then on a fault may run its clean-up.
 */
#include "faults/fault_handlers.h"
#include "faults/protected_region.h"
#include "faults/registration_chain.h"

void EnterProtectedRegion(ProtectedRegion* region, RegionCleanup cleanup) {
    EXCEPTION_REGISTRATION_RECORD** head = RegistrationChainHead();
    region->cleanup = cleanup;
    region->registration.Handler = ProtectedRegionHandler;
    region->registration.Next = *head;
    *head = &region->registration;
}
