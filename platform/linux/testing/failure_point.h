// The hook every platform function starts with. In the test build it counts
// the call and, when the failure switch has planned this call to fail, sets
// the last error to the planned code (or faults) and answers true; the
// function then returns its failure value. In the product it is a constant
// false and compiles away.
#pragma once

#include "platform/win32_types.h"

#ifdef PLATFORM_FAILURE_SWITCH
bool FailureDue(const char* function);
// At the start of the process: reads the plan, and ends the process when it
// cannot be read (see platform/testing/failure_switch.h).
void StartFailureSwitch(void);
// At ExitProcess: the call counts and blocks held, when ENCODER_PROBE=1.
void WriteProbeReport(void);
#else
constexpr bool FailureDue(const char*) {
    return false;
}
inline void WriteProbeReport(void) {}
inline void StartFailureSwitch(void) {}
#endif
