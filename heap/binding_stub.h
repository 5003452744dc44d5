// The assembly of the binding stubs (heap/Binding*.cpp), kept beside them:
// no caller of the broker needs it.
#pragma once

// The assembler's name of a C symbol, for the binding stubs: the target's
// label prefix ("_" on 32-bit Windows, none on Linux) in front of it.
#define BROKER_STRINGIFY(text) #text
#define BROKER_EXPAND_STRINGIFY(text) BROKER_STRINGIFY(text)
#define BROKER_SYMBOL(name) BROKER_EXPAND_STRINGIFY(__USER_LABEL_PREFIX__) #name

// The body of a binding stub (a naked function): binds, then jumps through
// the active table's slot at byte offset SLOT with the caller's arguments and
// return address still on the stack as they came, so the bound entry returns
// straight to the caller and a heap error raised in it names the caller's
// place. Only a jump guarantees that, hence assembly. The slot is reached
// relative to the code (no text relocation); the call to BindSharedHeap sees
// a 16-byte aligned stack.
// clang-format off
#define BINDING_STUB_BODY(SLOT)                                                 \
    asm("subl $12, %esp\n\t"                                                    \
        "call " BROKER_SYMBOL(BindSharedHeap) "\n\t"                            \
        "addl $12, %esp\n\t"                                                    \
        "call 1f\n"                                                             \
        "1:\n\t"                                                                \
        "popl %eax\n\t"                                                         \
        "jmp *" BROKER_SYMBOL(ActiveHeapTable) "+" #SLOT "-1b(%eax)")
// clang-format on
