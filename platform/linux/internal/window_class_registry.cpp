// The registry's storage and lookup.
#include "platform/linux/internal/window_class_registry.h"

#include "platform/errors.h"
#include "platform/linux/internal/last_error.h"

// The large table whose head a run writes (the broker registers one class):
// the first of the tables, on the page of the small state
// (program_layout.ld).
[[gnu::section(".bss.table.head")]] WindowClassEntry WindowClasses[WindowClassCapacity];
SIZE_T WindowClassesReached;

bool IsClassName(LPCSTR name) {
    return reinterpret_cast<ULONG_PTR>(name) >= 0x10000;
}

namespace {

char FoldCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Win32 compares class names without regard to case; only ASCII letters fold.
bool SameName(const char* stored, LPCSTR name) {
    SIZE_T i = 0;
    for (; stored[i] != 0; ++i) {
        if (name[i] == '\0' || FoldCase(stored[i]) != FoldCase(name[i])) {
            return false;
        }
    }
    return name[i] == '\0';
}

} // namespace

WindowClassEntry* FindWindowClass(HINSTANCE instance, LPCSTR name) {
    for (SIZE_T i = 0; i < WindowClassesReached; ++i) {
        WindowClassEntry& entry = WindowClasses[i];
        if (!entry.used || entry.instance != instance) {
            continue;
        }
        if (SameName(entry.name, name)) {
            return &entry;
        }
    }
    return nullptr;
}

WindowClassEntry* FindRegisteredClass(HINSTANCE instance, LPCSTR name) {
    if (!IsClassName(name)) {
        StoreLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    WindowClassEntry* entry = FindWindowClass(instance, name);
    if (entry == nullptr) {
        StoreLastError(ERROR_CLASS_DOES_NOT_EXIST);
    }
    return entry;
}
