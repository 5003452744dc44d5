#include "core/encoder.h"
#include "core/program_state.h"
#include "core/termination.h"
#include "faults/fault_frame.h"
#include "platform/process.h"

// The process entry. Alone in its file, so that a test program of the
// runtime can bring an entry of its own. The fault frame lives in this
// routine's stack frame, which lasts as long as the program.
void EncoderMain() {
    FaultFrame frame;
    InstallFaultFrame(&frame);
    RuntimeStartup();
    Terminate(EncoderBody());
}
