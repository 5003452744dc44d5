/*
 * Puts the ending's handler at the chain's head, so it meets an interrupt before older
 * registrations do.
 */
#include "faults/fault_frame.h"
#include "faults/fault_handlers.h"
#include "faults/registration_chain.h"

void BeginEnding(EndingFrame* frame) {
    EXCEPTION_REGISTRATION_RECORD** head = RegistrationChainHead();
    frame->registration.Next = *head;
    frame->registration.Handler = EndingHandler;
    *head = &frame->registration;
}
