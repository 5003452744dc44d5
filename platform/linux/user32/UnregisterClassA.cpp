#include "platform/errors.h"
#include "platform/linux/internal/failure_point.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/internal/window_class_registry.h"

extern "C" BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    if (FailureDue("UnregisterClassA")) {
        return FALSE;
    }
    if (!IsClassName(className)) {
        StoreLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WindowClassEntry* found = FindWindowClass(instance, className);
    if (found == nullptr) {
        StoreLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    found->used = false;
    return TRUE;
}
