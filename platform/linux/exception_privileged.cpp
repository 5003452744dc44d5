// Privileged instructions, which the host reports as general protection
// faults like any other.
#include "platform/linux/exception_instruction.h"

bool IsPrivilegedInstruction(const CONTEXT* context) {
    FaultingInstruction instruction;
    ReadFaultingInstruction(context, &instruction);
    SIZE_T i = instruction.opcode;
    if (i >= instruction.length) {
        return false;
    }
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
    if (i + 1 >= instruction.length) {
        return false;
    }
    BYTE second = instruction.bytes[i + 1];
    bool hasModrm = i + 2 < instruction.length;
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
