#include "faults/fault_frame.h"
#include "faults/fault_handlers.h"
#include "faults/registration_chain.h"

FaultFrame* InstalledFaultFrame;

void InstallFaultFrame(FaultFrame* frame) {
    EXCEPTION_REGISTRATION_RECORD** head = RegistrationChainHead();
    frame->registration.Next = *head;
    frame->registration.Handler = TopLevelFaultHandler;
    // The runtime keeps frame pointers: the saved one is the caller's.
    frame->framePointer = *static_cast<Address*>(__builtin_frame_address(0));
    *head = &frame->registration;
    InstalledFaultFrame = frame;
}
