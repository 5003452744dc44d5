#include "faults/fault_handlers.h"
#include "faults/protected_region.h"

// Searching, a region handles nothing; unwound, it runs its clean-up. The
// unwind removes the registration afterwards.
EXCEPTION_DISPOSITION ProtectedRegionHandler(EXCEPTION_RECORD* record, void* registration, CONTEXT*,
                                             void*) {
    if ((record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0) {
        ProtectedRegion* region = static_cast<ProtectedRegion*>(registration);
        region->cleanup(region);
    }
    return ExceptionContinueSearch;
}
