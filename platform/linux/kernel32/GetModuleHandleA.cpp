#include "platform/errors.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/internal/module_image.h"
#include "platform/process.h"

// Only the main module is known by its handle; named modules are not.
extern "C" HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
    if (name != nullptr) {
        StoreLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return MainModuleImage();
}
