// The CONTEXT of an interrupted thread, from the host's signal context and
// back.
#include "platform/linux/exception_dispatch.h"

#include <string.h>

void ContextFromHost(const ucontext_t* host, CONTEXT* context) {
    const greg_t* r = host->uc_mcontext.gregs;
    *context = {};
    context->ContextFlags = CONTEXT_FULL;
    context->SegGs = static_cast<DWORD>(r[REG_GS]);
    context->SegFs = static_cast<DWORD>(r[REG_FS]);
    context->SegEs = static_cast<DWORD>(r[REG_ES]);
    context->SegDs = static_cast<DWORD>(r[REG_DS]);
    context->Edi = static_cast<DWORD>(r[REG_EDI]);
    context->Esi = static_cast<DWORD>(r[REG_ESI]);
    context->Ebx = static_cast<DWORD>(r[REG_EBX]);
    context->Edx = static_cast<DWORD>(r[REG_EDX]);
    context->Ecx = static_cast<DWORD>(r[REG_ECX]);
    context->Eax = static_cast<DWORD>(r[REG_EAX]);
    context->Ebp = static_cast<DWORD>(r[REG_EBP]);
    context->Eip = static_cast<DWORD>(r[REG_EIP]);
    context->SegCs = static_cast<DWORD>(r[REG_CS]);
    context->EFlags = static_cast<DWORD>(r[REG_EFL]);
    context->Esp = static_cast<DWORD>(r[REG_ESP]);
    context->SegSs = static_cast<DWORD>(r[REG_SS]);

    const _libc_fpstate* fpu = host->uc_mcontext.fpregs;
    if (fpu == nullptr) {
        return;
    }
    context->ContextFlags |= CONTEXT_FLOATING_POINT;
    FLOATING_SAVE_AREA& save = context->FloatSave;
    save.ControlWord = fpu->cw;
    save.StatusWord = fpu->sw;
    save.TagWord = fpu->tag;
    save.ErrorOffset = fpu->ipoff;
    save.ErrorSelector = fpu->cssel;
    save.DataOffset = fpu->dataoff;
    save.DataSelector = fpu->datasel;
    static_assert(sizeof save.RegisterArea == sizeof fpu->_st);
    memcpy(save.RegisterArea, fpu->_st, sizeof save.RegisterArea);
}

void ContextToHost(const CONTEXT* context, ucontext_t* host) {
    greg_t* r = host->uc_mcontext.gregs;
    r[REG_EDI] = static_cast<greg_t>(context->Edi);
    r[REG_ESI] = static_cast<greg_t>(context->Esi);
    r[REG_EBX] = static_cast<greg_t>(context->Ebx);
    r[REG_EDX] = static_cast<greg_t>(context->Edx);
    r[REG_ECX] = static_cast<greg_t>(context->Ecx);
    r[REG_EAX] = static_cast<greg_t>(context->Eax);
    r[REG_EBP] = static_cast<greg_t>(context->Ebp);
    r[REG_EIP] = static_cast<greg_t>(context->Eip);
    r[REG_EFL] = static_cast<greg_t>(context->EFlags);
    r[REG_ESP] = static_cast<greg_t>(context->Esp);
}
