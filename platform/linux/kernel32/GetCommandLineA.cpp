#include "platform/linux/internal/command_line.h"
#include "platform/process.h"

extern "C" LPSTR WINAPI GetCommandLineA(void) {
    if (CommandLine == nullptr) {
        // No host entry ran (a test host): the program's own token alone,
        // at most a path and its quotes.
        [[gnu::section(".bss.table")]] static char line[4096 + 3];
        const char* program = ProgramToken(0, nullptr);
        if (MeasureCommandLine(0, nullptr, program) < sizeof line) {
            ComposeCommandLine(0, nullptr, program, line);
        }
        CommandLine = line;
    }
    return const_cast<LPSTR>(CommandLine);
}
