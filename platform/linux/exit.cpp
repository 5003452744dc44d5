// ExitProcess.
#include "platform/linux/failure_point.h"
#include "platform/process.h"

#include <unistd.h>

// Linux keeps only the low 8 bits of the status; the program's statuses
// (0, 1 and the run-time error numbers) all fit.
extern "C" void WINAPI ExitProcess(UINT status) {
    FailureDue("ExitProcess"); // counted; ending the process cannot fail
    WriteProbeReport();
    _exit(static_cast<int>(status));
}
