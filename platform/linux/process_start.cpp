// The host's entry: prepares the process as Windows hands it over, then runs
// the program, which never returns. PROGRAM_ENTRY names the program's entry
// function (the encoder's by default).
#include "platform/linux/start.h"
#include "platform/process.h"

#ifndef PROGRAM_ENTRY
#define PROGRAM_ENTRY EncoderMain
#endif
extern "C" [[noreturn]] void PROGRAM_ENTRY(void);

int main(int argc, char** argv) {
    PlatformStart(argc, argv);
    PROGRAM_ENTRY();
}
