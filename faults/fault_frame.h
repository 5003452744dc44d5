// The top-level fault frame: processor faults become run-time errors.
#pragma once

#include "platform/exceptions.h"
#include "support/types.h"

// The exception code of a language-level exception.
constexpr DWORD LanguageExceptionCode = 0x0EEDFACE;

// Links the program's fault frame at the head of the thread's chain.
void InstallFaultFrame();
// Unlinks it: from the head, from behind other registrations, or not at all.
void RemoveFaultFrame();
