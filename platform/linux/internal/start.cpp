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

// Windows refuses to start a process with a longer line. Not inlined: its
// message would take room in the start's frame, which stays on the stack
// for the whole run.
[[noreturn, gnu::noinline]] void RefuseLongLine(const char* name, SIZE_T length) {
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
// path the program was started by, and the kernel's fast call entry (0
// where it names none).
unsigned long ReadAuxiliaryVector(char** envp) {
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
    return fast;
}

} // namespace

void PlatformStart(const char* name, int argc, char** argv, char** envp, void (*entry)(void)) {
    // First, so that every call of the start takes the fast entry.
    UseKernelEntry(envp != nullptr ? ReadAuxiliaryVector(envp) : 0);
    StartThreadBlock();
    // The kernel copies the executable's name to the very top of the initial
    // stack, above the environment's and the arguments' strings.
    RecordStackTop(ExecutableName != nullptr ? ExecutableName + TextLength(ExecutableName)
                                             : static_cast<const void*>(argv));
    ProgramName = name;
    // The line lives in this frame, which the program's entry runs above and
    // never leaves: a short line shares the stack's first page with the
    // arguments it is made of, and takes no static memory.
    const char* program = ProgramToken(argc, argv);
    SIZE_T length = MeasureCommandLine(argc, argv, program);
    if (length > MaxCommandLine) {
        RefuseLongLine(name, length);
    }
    char* line = static_cast<char*>(__builtin_alloca(length + 1));
    ComposeCommandLine(argc, argv, program, line);
    CommandLine = line;
    StartExceptionDispatch();
    entry();
    __builtin_unreachable();
}
