// Keeping a window procedure's module loaded, for test hosts that unload
// modules with the dynamic loader: a registered class outlives any one
// module, so its window procedure must stay callable. The host's link wraps
// dlclose (-Wl,--wrap=dlclose): before any module can go, every module that
// holds the procedure of a class still registered is kept for the life of
// the process. Linked into those hosts, not into the layer.
#include "platform/linux/internal/window_class_registry.h"

#include <dlfcn.h>

extern "C" int __real_dlclose(void* handle);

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

} // namespace

extern "C" int __wrap_dlclose(void* handle) {
    for (SIZE_T i = 0; i < WindowClassesReached; ++i) {
        if (WindowClasses[i].used) {
            PinLoadedModule(reinterpret_cast<const void*>(WindowClasses[i].record.lpfnWndProc));
        }
    }
    return __real_dlclose(handle);
}
