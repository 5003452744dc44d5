// Telling a stack overflow from other memory faults.
#pragma once

#include "platform/exceptions.h"

// True when a memory fault at address lies in the thread's stack's reserved
// range: below its top (StackBase) and above its top less RLIMIT_STACK and
// the guard gap the kernel keeps below that, whatever the stack pointer
// holds. The limit is asked at the first fault and kept in StackLimit. False
// when the stack's top is not known.
bool IsStackOverflow(ULONG_PTR address);
