// The host's fault signals, caught on an alternate stack and dispatched.
#pragma once

// Catches the host's fault signals, on an alternate stack, and hands them to
// the dispatcher. Called once, by PlatformStart, before the program's entry.
void StartExceptionDispatch(void);
