// For a host that enters through its own C library and runs code of the
// layer before (or without) the layer's start (the unit tests): the first
// thread gets its block, calls take the kernel's fast entry and the
// standard descriptors are checked before anything else runs (a test closes
// them under the layer later). Linked into those hosts only; a program the
// layer starts does the first two in PlatformStart.
#include "platform/linux/internal/handles.h"
#include "platform/linux/internal/kernel_entry.h"
#include "platform/linux/internal/thread_block.h"
#include "platform/linux/kernel/process.h"

// The host's own reader of the auxiliary vector.
extern "C" unsigned long getauxval(unsigned long type);

namespace {

[[gnu::constructor(101)]] void StartHost() {
    UseKernelEntry(getauxval(kernel::AuxSystemCallEntry));
    StartThreadBlock();
    for (int fd = 0; fd < 3; ++fd) {
        StandardDescriptorOpen(fd);
    }
}

} // namespace
