// The i386 side of a fault: the context conversion, the reading of the
// faulting instruction, and the decoders that tell one kind of fault from
// another as the platform's trap handlers do.
#pragma once

#include "platform/exceptions.h"
#include "platform/linux/kernel/arch_i386.h"

void ContextFromHost(const kernel::UserContext* host, CONTEXT* context);
// Gives a handler's changes to the integer and control registers back to the
// interrupted code.
void ContextToHost(const CONTEXT* context, kernel::UserContext* host);

// The longest x86 instruction.
constexpr SIZE_T MaxInstruction = 15;

struct FaultingInstruction {
    BYTE bytes[MaxInstruction];
    SIZE_T length;  // bytes read so far
    SIZE_T opcode;  // index of the first byte after the prefixes
    bool operand16; // 0x66
    bool address16; // 0x67
    bool fsOrGs;    // a segment override whose base is not 0
};

// Reads the prefixes and the opcode byte of the instruction at the context's
// Eip, which must be one the processor fetched whole (a protection fault or
// a divide error was raised on it). False when no opcode byte follows the
// prefixes within the longest instruction.
bool ReadFaultingInstruction(const CONTEXT* context, FaultingInstruction* instruction);
// Reads the instruction's bytes up to count; false when count is past the
// longest instruction. Ask only for bytes that belong to the instruction.
bool ExtendInstruction(const CONTEXT* context, FaultingInstruction* instruction, SIZE_T count);

// True when the instruction at the context's Eip is one that user code may
// not execute (hlt, cli, port I/O, ...): the host reports those as a general
// protection fault, as it does for other faults.
bool IsPrivilegedInstruction(const CONTEXT* context);
// True when the division at the context's Eip divided by zero; false when
// the divisor is not zero, so the quotient overflowed. An instruction that
// cannot be decoded counts as a division by zero.
bool IsDivisorZero(const CONTEXT* context);
