// The bytes of the instruction at a fault, for the decoders that tell one
// kind of fault from another as the platform's trap handlers do.
#pragma once

#include "platform/linux/exception_dispatch.h"

// The longest x86 instruction.
constexpr SIZE_T MaxInstruction = 15;

struct FaultingInstruction {
    BYTE bytes[MaxInstruction];
    SIZE_T length;  // bytes that could be read
    SIZE_T opcode;  // index of the first byte after the prefixes
    bool operand16; // 0x66
    bool address16; // 0x67
    bool fsOrGs;    // a segment override whose base is not 0
};

// Reads the instruction at the context's Eip and skips its prefixes.
void ReadFaultingInstruction(const CONTEXT* context, FaultingInstruction* instruction);
