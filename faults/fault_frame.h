// The top-level fault frame: processor faults become run-time errors.
#pragma once

#include "platform/exceptions.h"
#include "support/types.h"

// The exception code of a language-level exception; it carries its address
// in ExceptionInformation[0] and its exception object in [1].
constexpr DWORD LanguageExceptionCode = 0x0EEDFACE;

// The program's registration: the standard two words, then the frame pointer
// of the routine whose stack frame holds it (EncoderMain's).
struct FaultFrame {
    EXCEPTION_REGISTRATION_RECORD registration; // first: the chain points here
    Address framePointer;
};

// Fills frame, which lives in the caller's stack frame for the rest of the
// program, and links it at the head of the thread's chain.
void InstallFaultFrame(FaultFrame* frame);
// Unlinks it: from the head, from behind other registrations, or not at all.
void RemoveFaultFrame();

// The registration of the program's ending: from the moment the termination
// sequence begins, an interrupt (STATUS_CONTROL_C_EXIT) resumes where it
// came, so it starts no second ending and the status already decided stands.
// It lives in the termination sequence's frame, which never returns, and
// stays linked after RemoveFaultFrame, up to the process's end.
struct EndingFrame {
    EXCEPTION_REGISTRATION_RECORD registration;
};

// Links frame at the head of the thread's chain.
void BeginEnding(EndingFrame* frame);
