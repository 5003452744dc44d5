// The registry's storage and lookup.
#include "platform/linux/internal/window_class_registry.h"

// The large table whose head a run writes (the broker registers one class):
// the first of the tables, on the page of the small state
// (program_layout.ld).
[[gnu::section(".bss.table.head")]] WindowClassEntry WindowClasses[WindowClassCapacity];
SIZE_T WindowClassesReached;
void (*PinModuleOf)(const void* address);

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
