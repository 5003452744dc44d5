#include "platform/window_class.h"

extern "C" LRESULT WINAPI DefWindowProcA(HWND, UINT message, WPARAM, LPARAM) {
    // No window exists on this layer, so there is nothing to paint, size or
    // close; the one default that matters is letting a creation go on.
    return message == WM_NCCREATE ? TRUE : 0;
}
