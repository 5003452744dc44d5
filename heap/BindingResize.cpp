#include "heap/binding_stub.h"
#include "heap/broker.h"

// Binds, then goes on in the bound resize slot (offset 8 of the table).
__attribute__((naked)) void* HEAPCALL BindingResize(void*, UInt32) {
    BINDING_STUB_BODY(8);
}
