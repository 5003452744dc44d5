// Interrupts held back while held code runs.
#pragma once

#include "platform/linux/kernel/arch_i386.h"

// The signal to dispatch now for one the handler has received, or 0 when it
// is held back and the interrupted code goes on. An interrupt (SIGINT) that
// comes while held code runs, or a call it made, is held: the processor
// then stops after each instruction (the trap flag), and each of those
// steps (SIGTRAP) is held too while that is still so. The first step out of
// it ends the hold and comes back as the interrupt, at that instruction.
// The steps' handler is installed when the first interrupt is held
// (StartStepTraps); where the kernel refuses it, the interrupt comes back at
// once. Every other signal comes back as it is. Held code is what the program's
// link places between __held_code_start and __held_code_end; without them
// nothing is held.
int HeldSignal(int signal, kernel::UserContext* host);
