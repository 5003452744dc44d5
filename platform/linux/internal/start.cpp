// The set-up before the program's entry.
#include "platform/linux/internal/start.h"
#include "platform/linux/internal/command_line.h"
#include "platform/linux/internal/environment.h"
#include "platform/linux/internal/kernel_entry.h"
#include "platform/linux/internal/signal_start.h"
#include "platform/linux/internal/text.h"
#include "platform/linux/internal/thread_block.h"
#include "platform/linux/kernel/files.h"
#include "platform/linux/kernel/process.h"

namespace {

// Windows refuses to start a process with a longer line.
[[noreturn]] void RefuseLongLine(const char* name, SIZE_T length) {
    char message[128];
    SIZE_T n = 0;
    auto add = [&](const char* text) {
        for (; *text != 0; ++text) {
            message[n++] = *text;
        }
    };
    add(name);
    add(": command line of ");
    n += DecimalDigits(length, message + n);
    add(" characters is longer than ");
    n += DecimalDigits(MaxCommandLine, message + n);
    add("\n");
    kernel::Write(2, message, n);
    kernel::ExitGroup(126);
}

// The auxiliary vector follows the environment's terminating null: the
// path the program was started by, and the kernel's fast call entry.
void ReadAuxiliaryVector(char** envp) {
    char** entry = envp;
    while (*entry != nullptr) {
        ++entry;
    }
    const unsigned long* aux = reinterpret_cast<const unsigned long*>(entry + 1);
    unsigned long fast = 0;
    for (; aux[0] != kernel::AuxEnd; aux += 2) {
        if (aux[0] == kernel::AuxExecutableName) {
            ExecutableName = reinterpret_cast<const char*>(aux[1]);
        } else if (aux[0] == kernel::AuxSystemCallEntry) {
            fast = aux[1];
        }
    }
    UseKernelEntry(fast);
}

} // namespace

void PlatformStart(const char* name, int argc, char** argv, char** envp) {
    // First, so that every call of the start takes the fast entry.
    if (envp != nullptr) {
        ReadAuxiliaryVector(envp);
    }
    StartThreadBlock();
    // The kernel copies the executable's name to the very top of the initial
    // stack, above the environment's and the arguments' strings.
    RecordStackTop(ExecutableName != nullptr ? ExecutableName + TextLength(ExecutableName)
                                             : static_cast<const void*>(argv));
    ProgramName = name;
    SIZE_T length;
    if (!ComposeCommandLine(argc, argv, &length)) {
        RefuseLongLine(name, length);
    }
    StartExceptionDispatch();
}
