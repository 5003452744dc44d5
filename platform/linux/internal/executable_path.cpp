// The main executable's path, read from /proc/self/exe.
#include "platform/linux/internal/executable_path.h"

#include "platform/linux/kernel/errors.h"
#include "platform/linux/kernel/files.h"

// Resolves the kernel's link to the running program and terminates the result itself.
long ExecutablePath(char* buffer, SIZE_T size) {
    long n = kernel::ReadLink("/proc/self/exe", buffer, size);
    if (kernel::Failed(n)) {
        return n;
    }
    // A full buffer may hold a cut path and leaves no room for the NUL.
    if (static_cast<SIZE_T>(n) >= size) {
        return -kernel::ErrorNameTooLong;
    }
    buffer[n] = 0;
    return n;
}
