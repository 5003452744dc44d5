// The CONTEXT of an interrupted thread, from the kernel's signal context and
// back.
#include "platform/linux/exception_dispatch.h"
#include "platform/linux/text.h"

// Carries a thread's registers from the kernel's signal frame into a CONTEXT for the handlers, and
// back into the frame so that the interrupted code resumes with their changes. The two directions
// are not symmetric: segment and floating-point state is copied out but not back.
void ContextFromHost(const kernel::UserContext* host, CONTEXT* context) {
    const unsigned long* r = host->machine.registers;
    *context = {};
    context->ContextFlags = CONTEXT_FULL;
    // A selector is 16 bits wide; the mask drops whatever the upper half of the kernel's word
    // holds.
    context->SegGs = r[kernel::RegisterGs] & 0xFFFF;
    context->SegFs = r[kernel::RegisterFs] & 0xFFFF;
    context->SegEs = r[kernel::RegisterEs] & 0xFFFF;
    context->SegDs = r[kernel::RegisterDs] & 0xFFFF;
    context->Edi = r[kernel::RegisterEdi];
    context->Esi = r[kernel::RegisterEsi];
    context->Ebx = r[kernel::RegisterEbx];
    context->Edx = r[kernel::RegisterEdx];
    context->Ecx = r[kernel::RegisterEcx];
    context->Eax = r[kernel::RegisterEax];
    context->Ebp = r[kernel::RegisterEbp];
    context->Eip = r[kernel::RegisterEip];
    context->SegCs = r[kernel::RegisterCs] & 0xFFFF;
    context->EFlags = r[kernel::RegisterFlags];
    context->Esp = r[kernel::RegisterEsp];
    context->SegSs = r[kernel::RegisterSs] & 0xFFFF;

    const kernel::FloatState* fpu = host->machine.floatState;
    // Without saved floating-point state, FloatSave stays zeroed and its flag unset, so a reader
    // must test CONTEXT_FLOATING_POINT before using it.
    if (fpu == nullptr) {
        return;
    }
    context->ContextFlags |= CONTEXT_FLOATING_POINT;
    FLOATING_SAVE_AREA& save = context->FloatSave;
    save.ControlWord = fpu->control;
    save.StatusWord = fpu->status;
    save.TagWord = fpu->tag;
    save.ErrorOffset = fpu->errorOffset;
    save.ErrorSelector = fpu->errorSelector;
    save.DataOffset = fpu->dataOffset;
    save.DataSelector = fpu->dataSelector;
    static_assert(sizeof save.RegisterArea == sizeof fpu->registers);
    // 80 bytes: eight x87 registers of ten bytes each, packed without padding on both sides.
    CopyMemory(save.RegisterArea, fpu->registers, sizeof save.RegisterArea);
}

// ContextFlags is not consulted: all ten registers are written whatever it says, so the context
// must be completely filled, as ContextFromHost leaves it.
void ContextToHost(const CONTEXT* context, kernel::UserContext* host) {
    unsigned long* r = host->machine.registers;
    r[kernel::RegisterEdi] = context->Edi;
    r[kernel::RegisterEsi] = context->Esi;
    r[kernel::RegisterEbx] = context->Ebx;
    r[kernel::RegisterEdx] = context->Edx;
    r[kernel::RegisterEcx] = context->Ecx;
    r[kernel::RegisterEax] = context->Eax;
    r[kernel::RegisterEbp] = context->Ebp;
    r[kernel::RegisterEip] = context->Eip;
    r[kernel::RegisterFlags] = context->EFlags;
    r[kernel::RegisterEsp] = context->Esp;
}
