#include "platform/errors.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/internal/text.h"
#include "platform/linux/internal/window_class_registry.h"

namespace {

// Class atoms lie in 0xC000 .. 0xFFFF, as Win32 hands them out; an entry's
// atom is its place in the registry, so each live class has its own.
constexpr ATOM FirstClassAtom = 0xC000;

WindowClassEntry* FreeEntry() {
    for (SIZE_T i = 0; i < WindowClassCapacity; ++i) {
        if (!WindowClasses[i].used) {
            if (i == WindowClassesReached) {
                ++WindowClassesReached;
            }
            return &WindowClasses[i];
        }
    }
    return nullptr;
}

} // namespace

extern "C" ATOM WINAPI RegisterClassA(const WNDCLASSA* record) {
    if (!IsClassName(record->lpszClassName) || record->lpszMenuName != nullptr ||
        record->lpfnWndProc == nullptr) {
        StoreLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    SIZE_T length = TextLength(record->lpszClassName);
    if (length > LongestClassName) {
        StoreLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (FindWindowClass(record->hInstance, record->lpszClassName) != nullptr) {
        StoreLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowClassEntry* entry = FreeEntry();
    if (entry == nullptr) {
        StoreLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // The caller's name may go once this returns: keep a copy.
    CopyBlock(entry->name, record->lpszClassName, length + 1);
    entry->instance = record->hInstance;
    entry->record = *record;
    entry->used = true;
    return static_cast<ATOM>(FirstClassAtom + (entry - WindowClasses));
}
