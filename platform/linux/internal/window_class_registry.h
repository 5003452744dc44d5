// The window-class registry of the Linux layer: one per process, because the
// layer itself is linked once per process and every module loaded into it
// calls this copy. Modules therefore link against the host's layer and never
// carry their own.
//
// Where it differs from Windows: there are no windows, so no system or
// global classes and no class is ever in use; names fold only ASCII letters;
// a host with a dynamic loader keeps a class's module loaded (PinModuleOf),
// where Windows would leave a procedure registered under another module's
// handle dangling once its own module went.
#pragma once

#include "platform/window_class.h"

// Win32 class names are at most 256 characters.
constexpr SIZE_T LongestClassName = 256;

struct WindowClassEntry {
    bool used;
    HINSTANCE instance;
    ATOM atom;                       // what RegisterClassA answered
    WNDCLASSA record;                // name pointers are set when the record is handed out
    bool menuIsText;                 // lpszMenuName was text, kept in menuName
    char name[LongestClassName + 1]; // as registered; looked up without regard to case
    char menuName[LongestClassName + 1];
};

// Fixed storage: entries never move while others come and go.
constexpr SIZE_T WindowClassCapacity = 64;
extern WindowClassEntry WindowClasses[WindowClassCapacity];
// Entries at this index and above have never been used: searches stop here.
extern SIZE_T WindowClassesReached;

// The entry keyed (instance, name), or null. A name whose value is below
// 0x10000 is an atom, as in Win32 (so a null name finds nothing).
WindowClassEntry* FindWindowClass(HINSTANCE instance, LPCSTR name);

// Keeps loaded, for the life of the process, the module that holds code at
// address: a registered class outlives any one module, so its window
// procedure must stay callable. Null, and not part of the layer: a host that
// loads modules (the tests of shared objects) sets it with its dynamic loader
// (testing/window_class_pin.cpp); a program that loads none has no use for it.
extern void (*PinModuleOf)(const void* address);
