// Telling a stack overflow from other memory faults.
#pragma once

#include "platform/exceptions.h"

// True when a memory fault is the thread's stack failing to grow: a read or
// a write (access, as the exception record has it; never an instruction
// fetch) of a page that is not mapped (missing), below the stack's top
// (StackBase), no deeper than the top less RLIMIT_STACK and the guard gap the
// kernel keeps below that (no bound when there is no limit or the address
// space cannot hold it), and with no other mapping between it and the stack.
// Whatever the stack pointer holds. The limit is asked at the first fault and
// kept in StackLimit. False when the stack's top is not known.
bool IsStackOverflow(ULONG_PTR address, ULONG_PTR access, bool missing);
