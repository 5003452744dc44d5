#include "heap/binding_stub.h"
#include "heap/broker.h"

// Binds, then goes on in the bound allocate slot (offset 0 of the table).
__attribute__((naked)) void* HEAPCALL BindingAllocate(UInt32) {
    BINDING_STUB_BODY(0);
}
