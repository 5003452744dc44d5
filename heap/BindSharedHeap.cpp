#include "heap/broker.h"
#include "platform/process.h"
#include "support/bytes.h"

void BindSharedHeap() {
    // The main module's handle is the same in every module, so every module
    // of the process looks in one place.
    HMODULE mainModule = GetModuleHandleA(nullptr);
    WNDCLASSA record;
    if (GetClassInfoA(mainModule, BrokerClassName, &record) == 0) {
        FillBytes(&record, sizeof record, 0);
        record.lpfnWndProc = HeapBrokerProc;
        record.hInstance = mainModule;
        record.lpszClassName = BrokerClassName;
        // Unchecked: should registration fail, the record still leads to
        // this module's own procedure and so to its own heap.
        RegisterClassA(&record);
    }
    // Called directly: no window exists, the class is only a registry.
    LRESULT answer = record.lpfnWndProc(nullptr, WM_USER, 0, 0);
    const HeapEntryTable* shared = reinterpret_cast<const HeapEntryTable*>(answer);
    ActiveHeapTable.allocate = shared->allocate;
    ActiveHeapTable.release = shared->release;
    ActiveHeapTable.resize = shared->resize;
}
