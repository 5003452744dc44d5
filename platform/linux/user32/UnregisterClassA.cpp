/*
 * Ends a class's registration by marking its registry entry unused, which lets RegisterClassA give
 * the same slot and atom out again.
 */
#include "platform/errors.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/internal/window_class_registry.h"

extern "C" BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    WindowClassEntry* found = FindRegisteredClass(instance, className);
    if (found == nullptr) {
        return FALSE;
    }
    found->used = false;
    return TRUE;
}
