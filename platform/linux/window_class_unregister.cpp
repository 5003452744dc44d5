// UnregisterClassA.
#include "platform/errors.h"
#include "platform/linux/failure_point.h"
#include "platform/linux/host.h"
#include "platform/linux/window_class_registry.h"

extern "C" BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    // A planned failure returns before the lookup, so the class stays registered.
    if (FailureDue("UnregisterClassA")) {
        return FALSE;
    }
    // Both parts of the key must match: the same name under another instance is not found.
    WindowClassEntry* found = FindWindowClass(instance, className);
    if (found == nullptr) {
        StoreLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    found->used = false;
    return TRUE;
}
