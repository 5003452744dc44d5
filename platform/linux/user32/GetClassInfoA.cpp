#include "platform/errors.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/internal/window_class_registry.h"

extern "C" BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* record) {
    WindowClassEntry* entry = FindRegisteredClass(instance, className);
    if (entry == nullptr) {
        return FALSE;
    }
    *record = entry->record;
    // As in Win32: the name handed back is the caller's own.
    record->lpszClassName = className;
    return TRUE;
}
