/*
 * Copies bytes from Eip until MaxInstruction is reached or a read fails, then steps over the
 * prefixes and notes those that change how an operand is decoded. If nothing but prefixes could be
 * read, or nothing at all, opcode equals length, so callers compare the two before they use
 * bytes[opcode].
 */
#include "platform/linux/exception_instruction.h"

void ReadFaultingInstruction(const CONTEXT* context, FaultingInstruction* instruction) {
    *instruction = {};
    // Byte by byte: the instruction may end right before an unmapped page.
    while (instruction->length < MaxInstruction &&
           ReadProcessBytes(context->Eip + instruction->length,
                            &instruction->bytes[instruction->length], 1)) {
        ++instruction->length;
    }
    SIZE_T& i = instruction->opcode;
    for (; i < instruction->length; ++i) {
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
}
