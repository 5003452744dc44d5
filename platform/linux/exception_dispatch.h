// Structured exception handling on the host: the thread information block,
// the dispatcher that offers an exception to the thread's registrations, and
// the translation of host fault signals into exception records.
#pragma once

#include "platform/exceptions.h"
#include "platform/linux/kernel/signals.h"
#include "platform/linux/thread_block.h"

// Catches the host's fault signals, on an alternate stack, and hands them to
// the dispatcher. Called once, by PlatformStart, before the program's entry.
void StartExceptionDispatch(void);

// Offers the exception to the thread's registrations, newest first, as the
// platform's dispatcher does. True when a handler asked to continue
// execution (with the context as the handler left it); false when none took
// it, so the process is to end as unhandled.
bool DispatchException(EXCEPTION_RECORD* record, CONTEXT* context);

// True when a walk of the chain may call through link: not null, aligned as
// a stack record is, with a handler.
bool IsSoundRegistration(const EXCEPTION_REGISTRATION_RECORD* link);

// Ends the process the way the host ends it for signal: it dies by that
// signal, with no report.
[[noreturn]] void DieBySignal(int signal);
// The host signal that stands for an exception code nobody handled.
int SignalForCode(DWORD code);

// The exception record and context of a fault signal.
void TranslateHostSignal(int signal, const kernel::SignalInfo* info,
                         const kernel::UserContext* host, EXCEPTION_RECORD* record,
                         CONTEXT* context);
void ContextFromHost(const kernel::UserContext* host, CONTEXT* context);
// Gives a handler's changes to the integer and control registers back to the
// interrupted code.
void ContextToHost(const CONTEXT* context, kernel::UserContext* host);

// Copies size bytes from address without faulting; false when any of them
// cannot be read.
bool ReadProcessBytes(ULONG_PTR address, void* buffer, SIZE_T size);
// True when the instruction at the context's Eip is one that user code may
// not execute (hlt, cli, port I/O, ...): the host reports those as a general
// protection fault, as it does for other faults.
bool IsPrivilegedInstruction(const CONTEXT* context);
// True when the division at the context's Eip divided by zero; false when
// the divisor is not zero, so the quotient overflowed. An instruction that
// cannot be decoded counts as a division by zero.
bool IsDivisorZero(const CONTEXT* context);
// True when a memory fault at address means the thread ran out of stack.
bool IsStackOverflow(ULONG_PTR address, const CONTEXT* context);
