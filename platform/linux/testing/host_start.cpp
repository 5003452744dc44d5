// For a host that enters through its own C library and runs code of the
// layer before (or without) the layer's start (the unit tests): the first
// thread gets its block and the standard descriptors are checked before
// anything else runs (a test closes them under the layer later). Linked into those hosts only; a
// program the layer starts does both in PlatformStart.
#include "platform/linux/internal/handles.h"
#include "platform/linux/internal/thread_block.h"

namespace {

[[gnu::constructor(101)]] void StartHost() {
    StartThreadBlock();
    StartStandardHandles();
}

} // namespace
