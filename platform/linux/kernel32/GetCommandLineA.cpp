#include "platform/linux/internal/command_line.h"
#include "platform/process.h"

extern "C" LPSTR WINAPI GetCommandLineA(void) {
    if (!CommandLineComposed) {
        // No host entry ran (a test host): the program's own path alone.
        SIZE_T length;
        ComposeCommandLine(0, nullptr, &length);
    }
    return ComposedCommandLine;
}
