/*
 * Answers WM_USER with this module's heap table, which BindSharedHeap requests by a direct call
 * without a window.
 */
#include "heap/broker.h"
#include "heap/heap.h"

LRESULT CALLBACK HeapBrokerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        return reinterpret_cast<LRESULT>(&OwnHeapTable);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
