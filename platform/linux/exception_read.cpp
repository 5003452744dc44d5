// Reading memory that may not be there, from inside a fault handler: the
// bytes go through a pipe, and the kernel answers for an unreadable address
// with an error where a plain read would fault again.
#include "platform/linux/exception_dispatch.h"
#include "platform/linux/kernel/files.h"

namespace {

int ProbePipe[2] = {-1, -1};

} // namespace

bool ReadProcessBytes(ULONG_PTR address, void* buffer, SIZE_T size) {
    if (ProbePipe[0] < 0 && kernel::Failed(kernel::Pipe(ProbePipe, kernel::OpenCloseOnExec |
                                                                       kernel::OpenNonBlocking))) {
        ProbePipe[0] = ProbePipe[1] = -1;
        return false;
    }
    long written = kernel::Write(ProbePipe[1], reinterpret_cast<const void*>(address), size);
    if (kernel::Failed(written) || written == 0) {
        return false;
    }
    long got = kernel::Read(ProbePipe[0], buffer, static_cast<unsigned long>(written));
    return got == static_cast<long>(size) && written == static_cast<long>(size);
}
