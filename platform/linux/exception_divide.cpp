// A divide error is a division by zero or a quotient too large for its
// register; only the divisor tells them apart.
#include "platform/linux/exception_instruction.h"

namespace {

// The array follows the x86 register numbering, so 1 is Ecx and 4 is Esp. The mask keeps the index
// inside the eight entries.
DWORD Register32(const CONTEXT* context, unsigned number) {
    const DWORD registers[8] = {context->Eax, context->Ecx, context->Edx, context->Ebx,
                                context->Esp, context->Ebp, context->Esi, context->Edi};
    return registers[number & 7];
}

// al, cl, dl, bl, then ah, ch, dh, bh.
DWORD Register8(const CONTEXT* context, unsigned number) {
    // Numbers 4 to 7 name the second byte of the first four registers: 5 & 3 picks Ecx, and the
    // set bit 2 shifts it down by 8 to give ch.
    DWORD word = Register32(context, number & 3);
    return (number & 4) != 0 ? (word >> 8) & 0xFF : word & 0xFF;
}

DWORD Displacement32(const BYTE* at) {
    return static_cast<DWORD>(at[0]) | static_cast<DWORD>(at[1]) << 8 |
           static_cast<DWORD>(at[2]) << 16 | static_cast<DWORD>(at[3]) << 24;
}

// The memory operand's address from the ModRM byte at bytes[i]; false when
// the bytes run out.
bool OperandAddress(const CONTEXT* context, const FaultingInstruction& instruction, SIZE_T i,
                    DWORD* address) {
    const BYTE* bytes = instruction.bytes;
    SIZE_T length = instruction.length;
    unsigned mod = bytes[i] >> 6;
    unsigned rm = bytes[i] & 7;
    SIZE_T at = i + 1;
    DWORD base = 0;
    // An rm of 4 does not mean Esp here: a SIB byte follows with scale, index and base.
    if (rm == 4) {
        if (at >= length) {
            return false;
        }
        BYTE sib = bytes[at++];
        unsigned index = (sib >> 3) & 7;
        // Index 4 means no index, since Esp cannot be scaled.
        if (index != 4) {
            base = Register32(context, index) << (sib >> 6);
        }
        // Base 5 with mod 0 stands for a 32-bit displacement in place of Ebp.
        if ((sib & 7) == 5 && mod == 0) {
            if (at + 4 > length) {
                return false;
            }
            base += Displacement32(bytes + at);
            at += 4;
        } else {
            base += Register32(context, sib & 7);
        }
    } else if (rm == 5 && mod == 0) {
        if (at + 4 > length) {
            return false;
        }
        base = Displacement32(bytes + at);
        at += 4;
    } else {
        base = Register32(context, rm);
    }
    if (mod == 1) {
        if (at >= length) {
            return false;
        }
        // The short displacement is signed: 0xFC adds 0xFFFFFFFC, which wraps round to subtract 4.
        base += static_cast<DWORD>(static_cast<signed char>(bytes[at]));
    } else if (mod == 2) {
        if (at + 4 > length) {
            return false;
        }
        base += Displacement32(bytes + at);
    }
    *address = base;
    return true;
}

} // namespace

// Answers true whenever the instruction or its operand cannot be decoded or read, so false means
// that a divisor was found and is not zero.
bool IsDivisorZero(const CONTEXT* context) {
    FaultingInstruction instruction;
    ReadFaultingInstruction(context, &instruction);
    SIZE_T i = instruction.opcode;
    if (i + 1 >= instruction.length) {
        return true;
    }
    BYTE opcode = instruction.bytes[i];
    BYTE modrm = instruction.bytes[i + 1];
    // In the F6 and F7 group, 6 is div and 7 is idiv. For F7 F1 the ModRM byte gives mod 3,
    // operation 6 and rm 1: div ecx.
    unsigned operation = (modrm >> 3) & 7;
    if ((opcode != 0xF6 && opcode != 0xF7) || (operation != 6 && operation != 7)) {
        return true;
    }
    SIZE_T width = opcode == 0xF6 ? 1 : instruction.operand16 ? 2 : 4;
    // Must start at zero: a memory read fills only the low width bytes, and the test at the end
    // looks at all four.
    DWORD divisor = 0;
    if (modrm >> 6 == 3) {
        divisor = width == 1 ? Register8(context, modrm & 7) : Register32(context, modrm & 7);
    } else {
        DWORD address;
        // 16-bit addressing and fs or gs bases are left undecoded.
        if (instruction.address16 || instruction.fsOrGs ||
            !OperandAddress(context, instruction, i + 1, &address) ||
            !ReadProcessBytes(address, &divisor, width)) {
            return true;
        }
    }
    // A 16-bit register operand arrives with the whole register, whose upper half is no part of
    // the divisor.
    if (width == 2) {
        divisor &= 0xFFFF;
    }
    return divisor == 0;
}
