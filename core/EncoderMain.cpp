#include "core/program_state.h"
#include "core/termination.h"
#include "faults/fault_frame.h"
#include "platform/process.h"

// The process entry. Alone in its file, so that a test program of the
// runtime can bring an entry of its own.
void EncoderMain() {
    InstallFaultFrame();
    RuntimeStartup();
    Terminate(EncoderBody());
}
