// Host fault signals as the platform's exception records.
#include "platform/linux/internal/exception_translate.h"
#include "platform/linux/internal/exception_i386.h"
#include "platform/linux/internal/kernel_entry.h"
#include "platform/linux/internal/stack_overflow.h"
#include "platform/linux/kernel/signals.h"

namespace {

// Turns a host fault signal into a Win32 exception record and CONTEXT. TranslateHostSignal
// converts the registers first, because the later steps read Eip, Esp and the float state from the
// CONTEXT; it then clears the record, sets a default address and picks the translation by signal.
// The memory and arithmetic helpers choose the exception code, and replace the default address
// only where a better one is known. Access violations and stack overflows also carry two
// parameters: the kind of access, then the address.
void SetAccessParameters(EXCEPTION_RECORD* record, ULONG_PTR access, ULONG_PTR address) {
    record->NumberParameters = 2;
    record->ExceptionInformation[0] = access;
    record->ExceptionInformation[1] = address;
}

void TranslateMemoryFault(int trap, const kernel::SignalInfo* info, const kernel::UserContext* host,
                          EXCEPTION_RECORD* record, const CONTEXT* context) {
    if (trap == kernel::TrapOverflow) {
        // into traps after itself; the record names the instruction.
        record->ExceptionCode = EXCEPTION_INT_OVERFLOW;
        // With into at 0x401000, Eip is already 0x401001, so one byte back gives 0x401000.
        record->ExceptionAddress = reinterpret_cast<LPVOID>(context->Eip - 1);
        return;
    }
    // The bound instruction faults with Eip still on itself, so the default address stands.
    if (trap == kernel::TrapBounds) {
        record->ExceptionCode = EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
        return;
    }
    if (trap == kernel::TrapProtection && info->code == kernel::CodeKernel) {
        // Reads code bytes at Eip directly, so it must stay behind the protection test: after a
        // failed fetch, the read itself could fault.
        if (IsPrivilegedInstruction(context)) {
            record->ExceptionCode = EXCEPTION_PRIV_INSTRUCTION;
            return;
        }
        // No address is known for a protection fault.
        record->ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
        SetAccessParameters(record, EXCEPTION_READ_FAULT, ~ULONG_PTR{0});
        return;
    }
    ULONG_PTR address = reinterpret_cast<ULONG_PTR>(info->address);
    ULONG_PTR access = EXCEPTION_READ_FAULT;
    // The error register describes the access only for a page fault; other traps that get here are
    // reported as reads.
    if (trap == kernel::TrapPageFault) {
        unsigned long error = host->machine.registers[kernel::RegisterError];
        access = (error & kernel::PageFaultFetch) != 0   ? EXCEPTION_EXECUTE_FAULT
                 : (error & kernel::PageFaultWrite) != 0 ? EXCEPTION_WRITE_FAULT
                                                         : EXCEPTION_READ_FAULT;
    }
    // Only a page that is not there can be the stack failing to grow.
    bool missing = info->signal == kernel::SignalSegment && info->code == kernel::CodeNotMapped;
    // Both outcomes carry the same two parameters; only the code differs.
    record->ExceptionCode = IsStackOverflow(address, access, missing) ? EXCEPTION_STACK_OVERFLOW
                                                                      : EXCEPTION_ACCESS_VIOLATION;
    SetAccessParameters(record, access, address);
}

// The first unmasked exception in the x87 status word, 0 when none is.
DWORD FpuExceptionCode(DWORD status, DWORD control) {
    // A set control bit masks its exception. With status 0x24 and control 0x3B, only 0x04 is left,
    // a division by zero; the inexact flag 0x20 is masked and ignored.
    DWORD raised = status & ~control & 0x3F;
    if ((raised & kernel::FpuInvalid) != 0) {
        // The stack fault flag is taken from status because it lies outside the six bits kept in
        // raised.
        return (status & kernel::FpuStackFault) != 0 ? EXCEPTION_FLT_STACK_CHECK
                                                     : EXCEPTION_FLT_INVALID_OPERATION;
    }
    if ((raised & kernel::FpuDenormal) != 0) {
        return EXCEPTION_FLT_DENORMAL_OPERAND;
    }
    if ((raised & kernel::FpuZeroDivide) != 0) {
        return EXCEPTION_FLT_DIVIDE_BY_ZERO;
    }
    if ((raised & kernel::FpuOverflow) != 0) {
        return EXCEPTION_FLT_OVERFLOW;
    }
    if ((raised & kernel::FpuUnderflow) != 0) {
        return EXCEPTION_FLT_UNDERFLOW;
    }
    if ((raised & kernel::FpuPrecision) != 0) {
        return EXCEPTION_FLT_INEXACT_RESULT;
    }
    return 0;
}

// Fallback for when the x87 state names no exception; a code not listed counts as an invalid
// operation.
DWORD FloatCodeOf(int hostCode) {
    switch (hostCode) {
    case kernel::CodeFloatDivide:
        return EXCEPTION_FLT_DIVIDE_BY_ZERO;
    case kernel::CodeFloatOverflow:
        return EXCEPTION_FLT_OVERFLOW;
    case kernel::CodeFloatUnderflow:
        return EXCEPTION_FLT_UNDERFLOW;
    case kernel::CodeFloatInexact:
        return EXCEPTION_FLT_INEXACT_RESULT;
    default:
        return EXCEPTION_FLT_INVALID_OPERATION;
    }
}

void TranslateArithmeticFault(int trap, const kernel::SignalInfo* info, EXCEPTION_RECORD* record,
                              const CONTEXT* context) {
    // Only a divide error the processor raised has an instruction to decode.
    if (trap == kernel::TrapDivide || info->code == kernel::CodeIntegerDivide) {
        // A nonzero divisor means that the quotient did not fit: a 32-bit div of 0x100000000 by 1
        // gives an integer overflow. Without the divide trap, Eip need not point at a division, so
        // nothing is decoded.
        record->ExceptionCode = trap == kernel::TrapDivide && !IsDivisorZero(context)
                                    ? EXCEPTION_INT_OVERFLOW
                                    : EXCEPTION_INT_DIVIDE_BY_ZERO;
        return;
    }
    if (info->code == kernel::CodeIntegerOverflow) {
        record->ExceptionCode = EXCEPTION_INT_OVERFLOW;
        return;
    }
    DWORD code = 0;
    // The whole mask is compared because CONTEXT_FLOATING_POINT shares its processor bit with the
    // other context flags; a test for nonzero would pass without float state.
    if (trap == kernel::TrapFloat &&
        (context->ContextFlags & CONTEXT_FLOATING_POINT) == CONTEXT_FLOATING_POINT) {
        const FLOATING_SAVE_AREA& fpu = context->FloatSave;
        code = FpuExceptionCode(fpu.StatusWord, fpu.ControlWord);
        // The x87 reports at its next instruction; its own last-instruction
        // pointer names the instruction that failed.
        if (code != 0 && fpu.ErrorOffset != 0) {
            record->ExceptionAddress = reinterpret_cast<LPVOID>(fpu.ErrorOffset);
        }
    }
    // Zero means that no unmasked x87 exception was found or no x87 state was looked at, so the
    // signal's own code decides.
    record->ExceptionCode = code != 0 ? code : FloatCodeOf(info->code);
}

} // namespace

void TranslateHostSignal(int signal, const kernel::SignalInfo* info,
                         const kernel::UserContext* host, EXCEPTION_RECORD* record,
                         CONTEXT* context) {
    ContextFromHost(host, context);
    *record = {};
    // In a system call, the program's call names the place.
    record->ExceptionAddress = reinterpret_cast<LPVOID>(CallSiteOf(context->Eip, context->Esp));
    // One signal can stand for several processor traps; this number tells them apart.
    int trap = static_cast<int>(host->machine.registers[kernel::RegisterTrap]);
    switch (signal) {
    case kernel::SignalSegment:
    case kernel::SignalBus:
        TranslateMemoryFault(trap, info, host, record, context);
        break;
    case kernel::SignalFloat:
        TranslateArithmeticFault(trap, info, record, context);
        break;
    case kernel::SignalIllegal:
        record->ExceptionCode = info->code == kernel::CodePrivileged
                                    ? EXCEPTION_PRIV_INSTRUCTION
                                    : EXCEPTION_ILLEGAL_INSTRUCTION;
        break;
    case kernel::SignalTrap:
        if (trap == kernel::TrapDebug) {
            record->ExceptionCode = EXCEPTION_SINGLE_STEP;
            break;
        }
        // A trap signal that int3 did not raise keeps the default address, since there is no
        // instruction to step back over.
        record->ExceptionCode = EXCEPTION_BREAKPOINT;
        if (trap == kernel::TrapBreakpoint) {
            // int3 traps after itself; the record names the instruction.
            record->ExceptionAddress = reinterpret_cast<LPVOID>(context->Eip - 1);
        }
        break;
    case kernel::SignalInterrupt:
        record->ExceptionCode = STATUS_CONTROL_C_EXIT;
        break;
    }
}
