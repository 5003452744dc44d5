// RegisterClassA.
#include "platform/errors.h"
#include "platform/linux/internal/failure_point.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/internal/text.h"
#include "platform/linux/internal/window_class_registry.h"

namespace {

// Class atoms lie in 0xC000 .. 0xFFFF, as Win32 hands them out.
constexpr ATOM FirstClassAtom = 0xC000;

ATOM UnusedAtom() {
    for (unsigned atom = FirstClassAtom; atom <= 0xFFFF; ++atom) {
        bool taken = false;
        for (SIZE_T i = 0; i < WindowClassesReached; ++i) {
            taken = taken || (WindowClasses[i].used && WindowClasses[i].atom == atom);
        }
        if (!taken) {
            return static_cast<ATOM>(atom);
        }
    }
    return 0;
}

bool IsText(LPCSTR name) {
    return reinterpret_cast<ULONG_PTR>(name) >= 0x10000;
}

// Copies text into a registry field; false when it is longer than a class
// name may be.
bool CopyName(char* field, LPCSTR text) {
    SIZE_T length = TextLength(text);
    if (length > LongestClassName) {
        return false;
    }
    CopyMemory(field, text, length + 1);
    return true;
}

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
    if (FailureDue("RegisterClassA")) {
        return 0;
    }
    // Only a named class can be registered here: this layer has no atom table
    // from which an atom given as the name could come.
    if (!IsText(record->lpszClassName) || record->lpfnWndProc == nullptr) {
        StoreLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (FindWindowClass(record->hInstance, record->lpszClassName) != nullptr) {
        StoreLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    ATOM atom = UnusedAtom();
    WindowClassEntry* entry = FreeEntry();
    if (atom == 0 || entry == nullptr) {
        StoreLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // The caller's strings may go once this returns: keep copies.
    bool menuIsText = IsText(record->lpszMenuName);
    if (!CopyName(entry->name, record->lpszClassName) ||
        (menuIsText && !CopyName(entry->menuName, record->lpszMenuName))) {
        StoreLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    entry->instance = record->hInstance;
    entry->atom = atom;
    entry->record = *record;
    entry->menuIsText = menuIsText;
    if (PinModuleOf != nullptr) {
        PinModuleOf(reinterpret_cast<const void*>(record->lpfnWndProc));
    }
    entry->used = true;
    return atom;
}
