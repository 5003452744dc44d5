// Keeping a window procedure's module loaded, for hosts that load modules
// with the dynamic loader: linked into those hosts, not into the layer.
#include "platform/linux/internal/window_class_registry.h"

#include <dlfcn.h>

namespace {

void PinLoadedModule(const void* address) {
    Dl_info info;
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return;
    }
    // The handle is kept, never closed; RTLD_NODELETE outlasts every later
    // dlclose of the module. For the main program this finds the program
    // itself, which stays loaded anyway.
    dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

[[gnu::constructor]] void InstallModulePin() {
    PinModuleOf = PinLoadedModule;
}

} // namespace
