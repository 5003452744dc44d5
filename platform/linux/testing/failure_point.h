// What the wrapper of each platform function (wrapped_entries.cpp) asks of
// the failure switch (failure_switch.cpp).
#pragma once

#include "platform/win32_types.h"

// Counts a call of function and, when the switch has planned this call to
// fail, sets the last error to the planned code (or faults) and answers
// true: the wrapper then returns the function's failure value without
// calling it.
bool FailureDue(const char* function);
// At the end of the layer's start (ProcessEnvironment set): reads the plan,
// and ends the process when it cannot be read (see
// platform/testing/failure_switch.h).
void StartFailureSwitch(void);
// At ExitProcess: the call counts and blocks held, when ENCODER_PROBE=1.
void WriteProbeReport(void);
