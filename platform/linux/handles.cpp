// Handles as descriptors, and the standard descriptors the process lacks.
#include "platform/linux/handles.h"

#include "platform/errors.h"
#include "platform/linux/host.h"

#include <fcntl.h>
#include <stdint.h>
#include <unistd.h>

namespace {

bool standardMissing[3];

// Occupies fd with a descriptor that is good for nothing but holding the
// number.
void HoldStandardDescriptor(int fd) {
    int placeholder = open("/", O_PATH | O_CLOEXEC);
    if (placeholder >= 0 && placeholder != fd) {
        dup3(placeholder, fd, O_CLOEXEC);
        close(placeholder);
    }
    standardMissing[fd] = true;
}

// Runs before any file can be opened, so a closed standard descriptor is
// seen as closed and never reused by a file.
__attribute__((constructor(101))) void FindMissingStandardDescriptors() {
    for (int fd = 0; fd < 3; ++fd) {
        if (fcntl(fd, F_GETFD) < 0) {
            HoldStandardDescriptor(fd);
        }
    }
}

} // namespace

HANDLE HandleOfDescriptor(int fd) {
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(fd + 1) * 4);
}

int DescriptorOfHandle(HANDLE handle) {
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if (value != 0 && value % 4 == 0 && value / 4 - 1 <= INT32_MAX) {
        int fd = static_cast<int>(value / 4 - 1);
        if (!StandardDescriptorMissing(fd) && fcntl(fd, F_GETFD) >= 0) {
            return fd;
        }
    }
    StoreLastError(ERROR_INVALID_HANDLE);
    return -1;
}

bool StandardDescriptorMissing(int fd) {
    return fd >= 0 && fd < 3 && standardMissing[fd];
}

void ReleaseStandardDescriptor(int fd) {
    HoldStandardDescriptor(fd);
}
