// The entry of a test program of the runtime, made as the program's own
// entry makes it: the fault frame first, in a stack frame that lasts as long
// as the program, then the runtime's start-up values; the body's result is
// the exit status. Built as the runtime is, on either platform.
#pragma once

#include "core/program_state.h"
#include "core/termination.h"
#include "faults/fault_frame.h"
#include "support/types.h"

[[noreturn]] inline void RunTestProgram(Int32 (*body)()) {
    FaultFrame frame;
    InstallFaultFrame(&frame);
    RuntimeStartup();
    Terminate(body());
}
