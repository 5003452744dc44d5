// Structured exception handling: the thread's registration chain, exception
// records and contexts, unwinding and raising.
#pragma once

#include "platform/win32_types.h"

// Lays out the data that passes between a fault and its handlers on a 32-bit x86 thread. An
// EXCEPTION_RECORD says what happened, a CONTEXT holds the registers at that point, and a handler
// reached from NT_TIB's ExceptionList gets pointers to both and answers with a disposition.
// Changes it makes to the CONTEXT count when it answers ExceptionContinueExecution. Field order
// and width are a binary contract, so nothing here may be reordered or widened.
#define EXCEPTION_NONCONTINUABLE 0x01
#define EXCEPTION_UNWINDING 0x02
#define EXCEPTION_EXIT_UNWIND 0x04
#define EXCEPTION_STACK_INVALID 0x08

#define EXCEPTION_MAXIMUM_PARAMETERS 15

#define EXCEPTION_ACCESS_VIOLATION 0xC0000005UL
#define EXCEPTION_BREAKPOINT 0x80000003UL
#define EXCEPTION_SINGLE_STEP 0x80000004UL
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001DUL
#define EXCEPTION_ARRAY_BOUNDS_EXCEEDED 0xC000008CUL
#define EXCEPTION_FLT_DENORMAL_OPERAND 0xC000008DUL
#define EXCEPTION_FLT_DIVIDE_BY_ZERO 0xC000008EUL
#define EXCEPTION_FLT_INEXACT_RESULT 0xC000008FUL
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090UL
#define EXCEPTION_FLT_OVERFLOW 0xC0000091UL
#define EXCEPTION_FLT_STACK_CHECK 0xC0000092UL
#define EXCEPTION_FLT_UNDERFLOW 0xC0000093UL
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094UL
#define EXCEPTION_INT_OVERFLOW 0xC0000095UL
#define EXCEPTION_PRIV_INSTRUCTION 0xC0000096UL
#define EXCEPTION_STACK_OVERFLOW 0xC00000FDUL
#define STATUS_CONTROL_C_EXIT 0xC000013AUL
#define STATUS_INVALID_PARAMETER 0xC000000DUL

// ExceptionInformation[0] of an access violation: what the access was.
#define EXCEPTION_READ_FAULT 0
#define EXCEPTION_WRITE_FAULT 1
#define EXCEPTION_EXECUTE_FAULT 8

struct EXCEPTION_RECORD {
    DWORD ExceptionCode;
    DWORD ExceptionFlags;
    EXCEPTION_RECORD* ExceptionRecord;
    LPVOID ExceptionAddress;
    DWORD NumberParameters;
    ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
};
// Five 4-byte fields and 15 parameter words: 20 + 60 = 80. A 64-bit build would fail here, since
// the pointers would grow.
static_assert(sizeof(EXCEPTION_RECORD) == 80);

struct FLOATING_SAVE_AREA {
    DWORD ControlWord;
    DWORD StatusWord;
    DWORD TagWord;
    DWORD ErrorOffset;
    DWORD ErrorSelector;
    DWORD DataOffset;
    DWORD DataSelector;
    BYTE RegisterArea[80];
    DWORD Cr0NpxState;
};

#define CONTEXT_i386 0x00010000
// Every group also carries the CONTEXT_i386 bit, so a nonzero AND does not prove a group present:
// CONTEXT_INTEGER & CONTEXT_CONTROL is 0x00010000. Compare the masked value with the whole
// constant.
#define CONTEXT_CONTROL (CONTEXT_i386 | 0x01)
#define CONTEXT_INTEGER (CONTEXT_i386 | 0x02)
#define CONTEXT_SEGMENTS (CONTEXT_i386 | 0x04)
#define CONTEXT_FLOATING_POINT (CONTEXT_i386 | 0x08)
#define CONTEXT_FULL (CONTEXT_CONTROL | CONTEXT_INTEGER | CONTEXT_SEGMENTS)

// The i386 thread context.
struct CONTEXT {
    DWORD ContextFlags;
    DWORD Dr0, Dr1, Dr2, Dr3, Dr6, Dr7;
    FLOATING_SAVE_AREA FloatSave;
    DWORD SegGs, SegFs, SegEs, SegDs;
    DWORD Edi, Esi, Ebx, Edx, Ecx, Eax;
    DWORD Ebp, Eip, SegCs, EFlags, Esp, SegSs;
    BYTE ExtendedRegisters[512];
};
// 28 bytes of flags and debug registers, 112 of FloatSave, 64 of segment, integer and control
// registers, 512 of ExtendedRegisters: 716.
static_assert(sizeof(CONTEXT) == 716);

enum EXCEPTION_DISPOSITION {
    ExceptionContinueExecution = 0,
    ExceptionContinueSearch = 1,
    ExceptionNestedException = 2,
    ExceptionCollidedUnwind = 3,
};

// Handlers are called with the C calling convention, newest registration first.
typedef EXCEPTION_DISPOSITION (*PEXCEPTION_ROUTINE)(EXCEPTION_RECORD* record,
                                                    void* establisherFrame, CONTEXT* context,
                                                    void* dispatcherContext);

struct EXCEPTION_REGISTRATION_RECORD {
    // The next older registration. The chain ends in EXCEPTION_CHAIN_END, all ones and not null,
    // so a walk that stops only at null would read through it.
    EXCEPTION_REGISTRATION_RECORD* Next;
    PEXCEPTION_ROUTINE Handler;
};

// The last link of a registration chain.
#define EXCEPTION_CHAIN_END ((EXCEPTION_REGISTRATION_RECORD*)(LONG_PTR)(-1))

// The head of the thread information block; ExceptionList is the chain's head.
struct NT_TIB {
    EXCEPTION_REGISTRATION_RECORD* ExceptionList;
    LPVOID StackBase;
    LPVOID StackLimit;
    LPVOID SubSystemTib;
    LPVOID FiberData;
    LPVOID ArbitraryUserPointer;
    // Six 4-byte pointers precede it, which puts it at offset 24, the 0x18 that NtCurrentTeb reads
    // through fs.
    NT_TIB* Self;
};

struct TEB; // begins with an NT_TIB

extern "C" {
TEB* NtCurrentTeb(void);
void WINAPI RtlUnwind(LPVOID targetFrame, LPVOID targetIp, EXCEPTION_RECORD* record,
                      LPVOID returnValue);
void WINAPI RaiseException(DWORD code, DWORD flags, DWORD count, const ULONG_PTR* arguments);
}
