// The window-class registry of the Linux layer: one per process, because the
// layer itself is linked once per process and every module loaded into it
// calls this copy. Modules therefore link against the host's layer and never
// carry their own. How it differs from Windows' registry is written in
// platform/DIFFERENCES.md ("Window classes and modules").
#pragma once

#include "platform/window_class.h"

// Win32 class names are at most 256 characters.
constexpr SIZE_T LongestClassName = 256;

// Classes are registered and looked up by name, without a menu: that is all
// the broker asks. A name below 0x10000 (an atom, or null) and a menu are
// bad parameters.
struct WindowClassEntry {
    bool used;
    HINSTANCE instance;
    WNDCLASSA record;                // the class name is set when the record is handed out
    char name[LongestClassName + 1]; // as registered; looked up without regard to case
};

// Fixed storage: entries never move while others come and go.
constexpr SIZE_T WindowClassCapacity = 64;
extern WindowClassEntry WindowClasses[WindowClassCapacity];
// Entries at this index and above have never been used: searches stop here.
extern SIZE_T WindowClassesReached;

// Whether name is text, not an atom or null (values below 0x10000 in Win32).
bool IsClassName(LPCSTR name);

// The entry keyed (instance, name), or null; name is text.
WindowClassEntry* FindWindowClass(HINSTANCE instance, LPCSTR name);
// The registered class a caller names, as GetClassInfoA and
// UnregisterClassA look it up: null, with the last error set, for a name
// that is no text (ERROR_INVALID_PARAMETER) or no class registered
// (ERROR_CLASS_DOES_NOT_EXIST).
WindowClassEntry* FindRegisteredClass(HINSTANCE instance, LPCSTR name);
