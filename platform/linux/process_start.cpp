// The process entry: prepares the process as Windows hands it over, then
// runs the program's entry (PROGRAM_ENTRY, EncoderMain unless the build names
// another, and PROGRAM_NAME beside it), which never returns.
//
// With PLATFORM_KERNEL_ENTRY the kernel enters here at _start and the
// program links no C library; otherwise (the sanitizer build, test
// programs) the host's C library starts the process and calls main.
#include "platform/linux/internal/start.h"
#include "platform/linux/kernel/arch_i386.h"

#ifndef PROGRAM_ENTRY
#define PROGRAM_ENTRY EncoderMain
#endif
#ifndef PROGRAM_NAME
#define PROGRAM_NAME "encoder"
#endif

extern "C" [[noreturn]] void PROGRAM_ENTRY(void);

#ifdef PLATFORM_KERNEL_ENTRY

// stack: argc, then argv..., 0, then envp..., 0, then the auxiliary vector.
extern "C" [[noreturn, gnu::used]] void ProcessStart(long* stack) {
    int argc = static_cast<int>(stack[0]);
    char** argv = reinterpret_cast<char**>(stack + 1);
    PlatformStart(PROGRAM_NAME, argc, argv, argv + argc + 1);
    PROGRAM_ENTRY();
}

KERNEL_PROCESS_ENTRY(ProcessStart);

#else

int main(int argc, char** argv, char** envp) {
    PlatformStart(PROGRAM_NAME, argc, argv, envp);
    PROGRAM_ENTRY();
}

#endif
