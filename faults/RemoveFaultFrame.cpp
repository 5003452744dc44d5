#include "faults/fault_frame.h"
#include "faults/fault_handlers.h"
#include "faults/registration_chain.h"

// After a handled fault the unwind has left the frame at the head. After
// Terminate or a heap error the open protected regions are still above it:
// the frame is skipped from behind them and they stay, their clean-ups unrun.
void RemoveFaultFrame() {
    if (InstalledFaultFrame == nullptr) {
        return;
    }
    EXCEPTION_REGISTRATION_RECORD* frame = &InstalledFaultFrame->registration;
    for (EXCEPTION_REGISTRATION_RECORD** place = RegistrationChainHead(); IsRegistration(*place);
         place = &(*place)->Next) {
        if (*place == frame) {
            *place = frame->Next;
            return;
        }
    }
}
