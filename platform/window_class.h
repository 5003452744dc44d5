// Window classes: a process-wide registry keyed by module and class name.
#pragma once

#include "platform/win32_types.h"

#define WM_NCCREATE 0x0081
#define WM_USER 0x0400

typedef LRESULT(CALLBACK* WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
static_assert(sizeof(WNDCLASSA) == 40);

extern "C" {
BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* record);
ATOM WINAPI RegisterClassA(const WNDCLASSA* record);
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Not used by the program, which never unregisters its class; tests use it to
// start from an empty registry.
BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance);
}
