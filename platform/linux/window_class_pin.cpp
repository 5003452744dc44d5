// Keeping a window procedure's module loaded.
#include "platform/linux/window_class_registry.h"

#include <dlfcn.h>

// Weak: a statically linked program loads no other module and so has none to
// pin; there both stay null and nothing drags the dynamic loader in.
#pragma weak dladdr
#pragma weak dlopen

void PinModuleOf(const void* address) {
    if (dladdr == nullptr || dlopen == nullptr) {
        return;
    }
    Dl_info info;
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return;
    }
    // The handle is kept, never closed; RTLD_NODELETE survives every later
    // dlclose of the module. For the main program this finds nothing or the
    // program itself, which stays loaded anyway.
    dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
