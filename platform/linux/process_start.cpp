// The process entry: prepares the process as Windows hands it over and
// runs the program's entry, which never returns. The program's build names
// both the entry (PROGRAM_ENTRY) and the program (PROGRAM_NAME, for the one
// line of a refused start): see platform_program in CMakeLists.txt.
//
// With PLATFORM_KERNEL_ENTRY the kernel enters here at _start and the
// program links no C library; otherwise (the sanitizer build, test
// programs) the host's C library starts the process and calls main.
#include "platform/linux/internal/start.h"
#include "platform/linux/kernel/arch_i386.h"

#if !defined(PROGRAM_ENTRY) || !defined(PROGRAM_NAME)
#error "the program's build names its entry and its name (platform_program)"
#endif

extern "C" [[noreturn]] void PROGRAM_ENTRY(void);

#ifdef PLATFORM_KERNEL_ENTRY

// stack: argc, then argv..., 0, then envp..., 0, then the auxiliary vector.
extern "C" [[noreturn, gnu::used]] void ProcessStart(long* stack) {
    int argc = static_cast<int>(stack[0]);
    char** argv = reinterpret_cast<char**>(stack + 1);
    PlatformStart(PROGRAM_NAME, argc, argv, argv + argc + 1, PROGRAM_ENTRY);
}

KERNEL_PROCESS_ENTRY(ProcessStart);

#else

int main(int argc, char** argv, char** envp) {
    PlatformStart(PROGRAM_NAME, argc, argv, envp, PROGRAM_ENTRY);
}

#endif
