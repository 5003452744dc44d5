// The i386 side of a fault: the CONTEXT of an interrupted thread from the
// kernel's signal context and back, the bytes of the faulting instruction
// read without faulting again or opening anything, and the decoders that tell one kind of fault
// from another as the platform's trap handlers do.
#include "platform/linux/internal/exception_i386.h"
#include "platform/linux/internal/text.h"

// The CONTEXT of an interrupted thread, from the kernel's signal context and
// back.

void ContextFromHost(const kernel::UserContext* host, CONTEXT* context) {
    const unsigned long* r = host->machine.registers;
    *context = {};
    context->ContextFlags = CONTEXT_FULL;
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
    CopyBlock(save.RegisterArea, fpu->registers, sizeof save.RegisterArea);
}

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

// The faulting instruction's bytes, read directly, and only as far as the
// decoders need them. They are asked for only on a protection fault or a
// divide error: the processor fetched that instruction whole before it
// raised either (a fetch that fails is a page fault, which is not decoded),
// so every byte of it can be read, with no call and no descriptor. A byte
// past its end may lie on a page that is not there: the decoders read one
// only once the bytes before it show that it belongs to the instruction.

namespace {

BYTE InstructionByte(const CONTEXT* context, SIZE_T i) {
    return *reinterpret_cast<const volatile BYTE*>(static_cast<ULONG_PTR>(context->Eip + i));
}

} // namespace

bool ExtendInstruction(const CONTEXT* context, FaultingInstruction* instruction, SIZE_T count) {
    if (count > MaxInstruction) {
        return false;
    }
    for (; instruction->length < count; ++instruction->length) {
        instruction->bytes[instruction->length] = InstructionByte(context, instruction->length);
    }
    return true;
}

bool ReadFaultingInstruction(const CONTEXT* context, FaultingInstruction* instruction) {
    *instruction = {};
    SIZE_T& i = instruction->opcode;
    for (; ExtendInstruction(context, instruction, i + 1); ++i) {
        switch (instruction->bytes[i]) {
        case 0x66:
            instruction->operand16 = true;
            continue;
        case 0x67:
            instruction->address16 = true;
            continue;
        case 0x64:
        case 0x65:
            instruction->fsOrGs = true;
            continue;
        case 0x26:
        case 0x2E:
        case 0x36:
        case 0x3E:
        case 0xF0:
        case 0xF2:
        case 0xF3:
            continue;
        }
        break;
    }
    return i < instruction->length;
}

// Privileged instructions, which the host reports as general protection
// faults like any other.

bool IsPrivilegedInstruction(const CONTEXT* context) {
    FaultingInstruction instruction;
    if (!ReadFaultingInstruction(context, &instruction)) {
        return false;
    }
    SIZE_T i = instruction.opcode;
    switch (instruction.bytes[i]) {
    case 0xF4: // hlt
    case 0xFA: // cli
    case 0xFB: // sti
    case 0x6C: // ins, outs
    case 0x6D:
    case 0x6E:
    case 0x6F:
    case 0xE4: // in, out
    case 0xE5:
    case 0xE6:
    case 0xE7:
    case 0xEC:
    case 0xED:
    case 0xEE:
    case 0xEF:
        return true;
    case 0x0F:
        break;
    default:
        return false;
    }
    if (!ExtendInstruction(context, &instruction, i + 2)) {
        return false;
    }
    BYTE second = instruction.bytes[i + 1];
    // Only the two groups below carry a ModRM byte that tells them apart.
    bool hasModrm =
        (second == 0x00 || second == 0x01) && ExtendInstruction(context, &instruction, i + 3);
    BYTE modrm = hasModrm ? instruction.bytes[i + 2] : 0;
    unsigned reg = (modrm >> 3) & 7;
    bool memoryForm = modrm >> 6 != 3;
    switch (second) {
    case 0x06: // clts
    case 0x08: // invd
    case 0x09: // wbinvd
    case 0x20: // mov to and from control and debug registers
    case 0x21:
    case 0x22:
    case 0x23:
    case 0x30: // wrmsr
    case 0x32: // rdmsr
    case 0x33: // rdpmc
    case 0x35: // sysexit
        return true;
    case 0x00: // lldt, ltr
        return hasModrm && (reg == 2 || reg == 3);
    case 0x01: // lgdt, lidt, invlpg (their register forms are other instructions), lmsw
        return hasModrm && ((memoryForm && (reg == 2 || reg == 3 || reg == 7)) || reg == 6);
    default:
        return false;
    }
}

// A divide error is a division by zero or a quotient too large for its
// register; only the divisor tells them apart.

namespace {

DWORD Register32(const CONTEXT* context, unsigned number) {
    const DWORD registers[8] = {context->Eax, context->Ecx, context->Edx, context->Ebx,
                                context->Esp, context->Ebp, context->Esi, context->Edi};
    return registers[number & 7];
}

// al, cl, dl, bl, then ah, ch, dh, bh.
DWORD Register8(const CONTEXT* context, unsigned number) {
    DWORD word = Register32(context, number & 3);
    return (number & 4) != 0 ? (word >> 8) & 0xFF : word & 0xFF;
}

DWORD Displacement32(const BYTE* at) {
    return static_cast<DWORD>(at[0]) | static_cast<DWORD>(at[1]) << 8 |
           static_cast<DWORD>(at[2]) << 16 | static_cast<DWORD>(at[3]) << 24;
}

// The memory operand's address from the ModRM byte at bytes[i], reading the
// SIB byte and displacement it announces; false past the longest
// instruction.
bool OperandAddress(const CONTEXT* context, FaultingInstruction* instruction, SIZE_T i,
                    DWORD* address) {
    const BYTE* bytes = instruction->bytes;
    unsigned mod = bytes[i] >> 6;
    unsigned rm = bytes[i] & 7;
    SIZE_T at = i + 1;
    DWORD base = 0;
    if (rm == 4) {
        if (!ExtendInstruction(context, instruction, at + 1)) {
            return false;
        }
        BYTE sib = bytes[at++];
        unsigned index = (sib >> 3) & 7;
        if (index != 4) {
            base = Register32(context, index) << (sib >> 6);
        }
        if ((sib & 7) == 5 && mod == 0) {
            if (!ExtendInstruction(context, instruction, at + 4)) {
                return false;
            }
            base += Displacement32(bytes + at);
            at += 4;
        } else {
            base += Register32(context, sib & 7);
        }
    } else if (rm == 5 && mod == 0) {
        if (!ExtendInstruction(context, instruction, at + 4)) {
            return false;
        }
        base = Displacement32(bytes + at);
        at += 4;
    } else {
        base = Register32(context, rm);
    }
    if (mod == 1) {
        if (!ExtendInstruction(context, instruction, at + 1)) {
            return false;
        }
        base += static_cast<DWORD>(static_cast<signed char>(bytes[at]));
    } else if (mod == 2) {
        if (!ExtendInstruction(context, instruction, at + 4)) {
            return false;
        }
        base += Displacement32(bytes + at);
    }
    *address = base;
    return true;
}

// The divisor in memory, which the division has just read: it is there.
DWORD ReadDivisor(DWORD address, SIZE_T width) {
    const volatile BYTE* at =
        reinterpret_cast<const volatile BYTE*>(static_cast<ULONG_PTR>(address));
    DWORD value = 0;
    for (SIZE_T i = 0; i < width; ++i) {
        value |= static_cast<DWORD>(at[i]) << (8 * i);
    }
    return value;
}

} // namespace

bool IsDivisorZero(const CONTEXT* context) {
    FaultingInstruction instruction;
    if (!ReadFaultingInstruction(context, &instruction)) {
        return true;
    }
    SIZE_T i = instruction.opcode;
    BYTE opcode = instruction.bytes[i];
    // div and idiv (F6 and F7 /6 and /7) carry a ModRM byte; aam 0 and
    // anything else count as a division by zero.
    if ((opcode != 0xF6 && opcode != 0xF7) || !ExtendInstruction(context, &instruction, i + 2)) {
        return true;
    }
    BYTE modrm = instruction.bytes[i + 1];
    unsigned operation = (modrm >> 3) & 7;
    if (operation != 6 && operation != 7) {
        return true;
    }
    SIZE_T width = opcode == 0xF6 ? 1 : instruction.operand16 ? 2 : 4;
    DWORD divisor = 0;
    if (modrm >> 6 == 3) {
        divisor = width == 1 ? Register8(context, modrm & 7) : Register32(context, modrm & 7);
    } else {
        DWORD address;
        // 16-bit addressing and fs or gs bases are left undecoded.
        if (instruction.address16 || instruction.fsOrGs ||
            !OperandAddress(context, &instruction, i + 1, &address)) {
            return true;
        }
        divisor = ReadDivisor(address, width);
    }
    if (width == 2) {
        divisor &= 0xFFFF;
    }
    return divisor == 0;
}
