// Handles as descriptors: the table of the descriptors the layer opened, and
// the standard descriptors the process lacks.
#include "platform/linux/internal/handles.h"

#include "platform/linux/internal/last_error.h"
#include "platform/linux/kernel/errors.h"
#include "platform/linux/kernel/files.h"

#include "platform/errors.h"

namespace {

// What the table knows of a descriptor.
constexpr unsigned char KnownOpen = 1;
constexpr unsigned char KnownWrites = 2;
constexpr unsigned char KnownAccess = 4; // the bit above says its direction
constexpr unsigned TypeShift = 3;        // then the Win32 file type, 0 when not known

// Descriptors below this number are kept in the table; a higher one (rare:
// a program of this layer holds a handful) is asked of the kernel at each
// use. The table is small state (program_layout.ld): a run writes into it.
constexpr int TrackedDescriptors = 256;

unsigned char descriptorTable[TrackedDescriptors];
bool standardMissing[3];

// Occupies fd with a descriptor that is good for nothing but holding the
// number.
void HoldStandardDescriptor(int fd) {
    long placeholder = kernel::Open("/", kernel::OpenPath | kernel::OpenCloseOnExec);
    if (!kernel::Failed(placeholder) && placeholder != fd) {
        kernel::Duplicate(static_cast<int>(placeholder), fd, kernel::OpenCloseOnExec);
        kernel::Close(static_cast<int>(placeholder));
    }
    standardMissing[fd] = true;
    descriptorTable[fd] = 0;
}

bool Tracked(int fd) {
    return fd >= 0 && fd < TrackedDescriptors;
}

} // namespace

bool StandardDescriptorOpen(int fd) {
    if ((descriptorTable[fd] & KnownOpen) != 0) {
        return true;
    }
    if (standardMissing[fd]) {
        return false;
    }
    if (kernel::Failed(kernel::Control(fd, kernel::ControlGetDescriptorFlags))) {
        HoldStandardDescriptor(fd);
        return false;
    }
    descriptorTable[fd] = KnownOpen;
    return true;
}

long KeepAboveStandard(long fd) {
    if (kernel::Failed(fd) || fd > 2) {
        return fd;
    }
    int low = static_cast<int>(fd);
    long moved = kernel::Control(low, kernel::ControlDuplicateCloseOnExec, 3);
    kernel::Close(low);
    HoldStandardDescriptor(low);
    // No room above 2 under the descriptor limit: too many open files.
    return kernel::Failed(moved) ? -kernel::ErrorTooManyFiles : moved;
}

HANDLE HandleOfDescriptor(int fd) {
    return reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(fd + 1) * 4);
}

int DescriptorOfHandle(HANDLE handle) {
    ULONG_PTR value = reinterpret_cast<ULONG_PTR>(handle);
    if (value != 0 && value % 4 == 0 && value / 4 - 1 <= 0x7FFFFFFF) {
        int fd = static_cast<int>(value / 4 - 1);
        if (Tracked(fd) && (descriptorTable[fd] & KnownOpen) != 0) {
            return fd;
        }
        if (!StandardDescriptorMissing(fd) &&
            !kernel::Failed(kernel::Control(fd, kernel::ControlGetDescriptorFlags))) {
            return fd;
        }
    }
    StoreLastError(ERROR_INVALID_HANDLE);
    return -1;
}

void RecordDescriptor(int fd, bool writes, DWORD type) {
    if (Tracked(fd)) {
        descriptorTable[fd] = static_cast<unsigned char>(
            KnownOpen | KnownAccess | (writes ? KnownWrites : 0) | (type << TypeShift));
    }
}

void ForgetDescriptor(int fd) {
    if (Tracked(fd)) {
        descriptorTable[fd] = 0;
    }
}

int DescriptorWrites(int fd) {
    if (!Tracked(fd) || (descriptorTable[fd] & KnownAccess) == 0) {
        return -1;
    }
    return (descriptorTable[fd] & KnownWrites) != 0 ? 1 : 0;
}

DWORD DescriptorType(int fd) {
    return Tracked(fd) ? descriptorTable[fd] >> TypeShift : 0;
}

bool StandardDescriptorMissing(int fd) {
    return fd >= 0 && fd < 3 && standardMissing[fd];
}

void ReleaseStandardDescriptor(int fd) {
    HoldStandardDescriptor(fd);
}
