// Reading memory that may not be there, from inside a fault handler: the
// bytes go through a pipe, and the kernel answers for an unreadable address
// with an error where a plain read would fault again.
#include "platform/linux/exception_dispatch.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

int ProbePipe[2] = {-1, -1};

} // namespace

bool ReadProcessBytes(ULONG_PTR address, void* buffer, size_t size) {
    if (ProbePipe[0] < 0 && pipe2(ProbePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        ProbePipe[0] = ProbePipe[1] = -1;
        return false;
    }
    ssize_t written = write(ProbePipe[1], reinterpret_cast<const void*>(address), size);
    if (written <= 0) {
        return false;
    }
    ssize_t got = read(ProbePipe[0], buffer, static_cast<size_t>(written));
    return got == static_cast<ssize_t>(size) && written == static_cast<ssize_t>(size);
}
