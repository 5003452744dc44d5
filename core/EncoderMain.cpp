#include "core/encoder.h"
#include "core/program_state.h"
#include "core/termination.h"
#include "faults/fault_frame.h"
#include "platform/process.h"

// The program's version, kept in the file for `strings` and the like to
// show: the program has no option that prints it.
[[gnu::used]] static const char ProgramVersion[] = ENCODER_VERSION_TEXT;

// The process entry. Alone in its file, so that a test program of the
// runtime can bring an entry of its own. The fault frame lives in this
// routine's stack frame, which lasts as long as the program.
void EncoderMain() {
    FaultFrame frame;
    InstallFaultFrame(&frame);
    RuntimeStartup();
    Terminate(EncoderBody());
}
