// The host's entry: prepares the process as Windows hands it over, then runs
// the program, which never returns.
#include "platform/linux/start.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    PlatformStart(argc, argv);
    EncoderMain();
}
