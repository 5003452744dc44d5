// The host's fault signals, caught on an alternate stack and dispatched.
#pragma once

// Catches the host's fault signals, on an alternate stack, and hands them to
// the dispatcher. Called once, by PlatformStart, before the program's entry.
void StartExceptionDispatch(void);
// Catches SIGTRAP too, for the single steps of a held interrupt
// (interrupt_hold.h); once. False when the kernel refuses it.
bool StartStepTraps(void);
