#include "platform/linux/kernel/process.h"
#include "platform/process.h"

// Linux keeps only the low 8 bits of the status; the program's statuses
// (0, 1 and the run-time error numbers) all fit.
extern "C" void WINAPI ExitProcess(UINT status) {
    kernel::ExitGroup(static_cast<int>(status));
}
