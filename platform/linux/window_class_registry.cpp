// The registry's storage and lookup.
#include "platform/linux/window_class_registry.h"

namespace {

bool IsAtom(LPCSTR name) {
    return reinterpret_cast<ULONG_PTR>(name) < 0x10000;
}

char FoldCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Win32 compares class names without regard to case; only ASCII letters fold.
bool SameName(const std::string& stored, LPCSTR name) {
    size_t i = 0;
    for (; i < stored.size(); ++i) {
        if (name[i] == '\0' || FoldCase(stored[i]) != FoldCase(name[i])) {
            return false;
        }
    }
    return name[i] == '\0';
}

} // namespace

std::list<WindowClassEntry>& WindowClasses() {
    // Never destroyed: a module may still look a class up while the process ends.
    static auto* classes = new std::list<WindowClassEntry>;
    return *classes;
}

WindowClassEntry* FindWindowClass(HINSTANCE instance, LPCSTR name) {
    for (WindowClassEntry& entry : WindowClasses()) {
        if (entry.instance != instance) {
            continue;
        }
        bool match = IsAtom(name) ? entry.atom == reinterpret_cast<ULONG_PTR>(name)
                                  : SameName(entry.name, name);
        if (match) {
            return &entry;
        }
    }
    return nullptr;
}
