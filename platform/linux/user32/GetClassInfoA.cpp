#include "platform/errors.h"
#include "platform/linux/internal/failure_point.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/internal/window_class_registry.h"

extern "C" BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* record) {
    if (FailureDue("GetClassInfoA")) {
        return FALSE;
    }
    if (!IsClassName(className)) {
        StoreLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WindowClassEntry* entry = FindWindowClass(instance, className);
    if (entry == nullptr) {
        StoreLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *record = entry->record;
    // As in Win32: the name handed back is the caller's own.
    record->lpszClassName = className;
    return TRUE;
}
