#include "heap/binding_stub.h"
#include "heap/broker.h"

// Binds, then goes on in the bound release slot (offset 4 of the table).
__attribute__((naked)) void HEAPCALL BindingRelease(void*) {
    BINDING_STUB_BODY(4);
}
