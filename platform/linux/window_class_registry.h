// The window-class registry of the Linux layer: one per process, because the
// layer itself is linked once per process and every module loaded into it
// calls this copy. Modules therefore link against the host's layer and never
// carry their own.
//
// Where it differs from Windows: there are no windows, so no system or
// global classes and no class is ever in use; names fold only ASCII letters;
// a class's window procedure keeps its module loaded (PinModuleOf), where
// Windows would leave a procedure registered under another module's handle
// dangling once its own module went.
#pragma once

#include "platform/window_class.h"

#include <list>
#include <string>

struct WindowClassEntry {
    HINSTANCE instance;
    std::string name; // as registered; looked up without regard to case
    ATOM atom;        // what RegisterClassA answered
    WNDCLASSA record; // name pointers are set when the record is handed out
    bool menuIsText;  // lpszMenuName was text, kept in menuName
    std::string menuName;
};

// A list, so that entries never move while others come and go.
std::list<WindowClassEntry>& WindowClasses();

// The entry keyed (instance, name), or null. A name whose value is below
// 0x10000 is an atom, as in Win32 (so a null name finds nothing).
WindowClassEntry* FindWindowClass(HINSTANCE instance, LPCSTR name);

// Keeps loaded, for the life of the process, the module that holds code at
// address: a registered class outlives any one module, so its window
// procedure must stay callable.
//
// Weak, so that only a host that links the whole layer has it: a host that
// loads modules must (they find all their Win32 functions in it), while a
// statically linked program loads none and so keeps the dynamic loader's
// functions out of its link.
[[gnu::weak]] void PinModuleOf(const void* address);
