#include "faults/protected_region.h"
#include "faults/registration_chain.h"

void LeaveProtectedRegion(ProtectedRegion* region) {
    EXCEPTION_REGISTRATION_RECORD** head = RegistrationChainHead();
    // Normally the region is the head. A registration still above it belongs
    // to a frame that has already returned: it goes too, or a later fault
    // would call into dead stack memory.
    for (EXCEPTION_REGISTRATION_RECORD* link = *head; IsRegistration(link); link = link->Next) {
        if (link == &region->registration) {
            *head = region->registration.Next;
            break;
        }
    }
    // Unlinked first: a fault inside the clean-up must not run it again.
    region->cleanup(region);
}
