// A program of the runtime with an entry of its own: it installs the fault
// frame and starts the runtime as the encoder does, then meets the fault that
// its first argument names, in a function of that name's own, and ends with
// Terminate(0) if it survives. Protected regions write their name to
// standard output when their clean-up runs.
#include "core/arguments.h"
#include "core/termination.h"
#include "faults/fault_frame.h"
#include "faults/protected_region.h"
#include "heap/heap.h"
#include "platform/exceptions.h"
#include "platform/process.h"
#include "tests/helpers/program_entry.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

extern "C" {

volatile int Sink;
volatile int StopDepth = -1;
volatile int Zero = 0;

[[gnu::noinline]] void FaultNullWrite() {
    volatile int* volatile target = nullptr;
    *target = 1;
}

[[gnu::noinline]] void FaultCallNull() {
    void (*volatile target)() = nullptr;
    target();
}

[[gnu::noinline]] void FaultIntDivide() {
    asm volatile("movl $1, %%eax\n\tcltd\n\txorl %%ecx, %%ecx\n\tidivl %%ecx"
                 :
                 :
                 : "eax", "ecx", "edx");
}

// The quotient of the smallest integer by -1 does not fit: a divide error
// with a divisor that is not zero.
[[gnu::noinline]] void FaultQuotientOverflow() {
    asm volatile("movl $0x80000000, %%eax\n\tcltd\n\tmovl $-1, %%ecx\n\tidivl %%ecx"
                 :
                 :
                 : "eax", "ecx", "edx");
}

// The same through a memory operand.
[[gnu::noinline]] void FaultIntDivideMemory() {
    asm volatile("movl $7, %%eax\n\tcltd\n\tdivl %0" : : "m"(Zero) : "eax", "edx");
}

// The division leaves its exception pending; the x87 reports it at the next
// floating-point instruction, which is the caller's.
[[gnu::noinline]] void FaultFloatDivide() {
    asm volatile("fld1\n\tfldz\n\tfdivrp");
}

[[gnu::noinline]] void FaultFloatOverflow() {
    static double big = 1e300, result;
    asm volatile("fldl %0\n\tfmul %%st(0), %%st\n\tfstpl %1\n\tfwait" : : "m"(big), "m"(result));
}

[[gnu::noinline]] void FaultFloatInvalid() {
    asm volatile("fldz\n\tfldz\n\tfdivrp\n\tfwait");
}

[[gnu::noinline]] void FaultFloatStack() {
    asm volatile("fld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfwait");
}

// The next three are masked under the start-up control word; each unmasks
// its own first.
static void LoadControlWord(unsigned short control) {
    asm volatile("fldcw %0" : : "m"(control));
}

[[gnu::noinline]] void FaultFloatDenormal() {
    LoadControlWord(0x1330);
    static double tiny = 1e-310, result;
    asm volatile("fldl %0\n\tfstpl %1\n\tfwait" : : "m"(tiny), "m"(result));
}

[[gnu::noinline]] void FaultFloatUnderflow() {
    LoadControlWord(0x1322);
    static double small = 1e-300, result;
    asm volatile("fldl %0\n\tfmul %%st(0), %%st\n\tfstpl %1\n\tfwait" : : "m"(small), "m"(result));
}

[[gnu::noinline]] void FaultFloatInexact() {
    LoadControlWord(0x1312);
    static double three = 3, result;
    asm volatile("fld1\n\tfldl %0\n\tfdivrp\n\tfstpl %1\n\tfwait" : : "m"(three), "m"(result));
}

[[gnu::noinline]] int Recurse(int depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    if (depth == StopDepth) {
        return 0;
    }
    return Recurse(depth + 1) + frame[0];
}

// Frames larger than the reach of any single push, each touched first in
// its middle (no stack probes), as a large local array may be.
[[gnu::noinline]] int RecurseWide(int depth) {
    volatile char frame[256 * 1024];
    frame[sizeof frame / 2] = static_cast<char>(depth);
    if (depth == StopDepth) {
        return 0;
    }
    return RecurseWide(depth + 1) + frame[sizeof frame / 2];
}

// StackDescend(frame, style): recursion without end in frames of frame
// bytes, written in assembly so that no compiler adds probes of its own. The
// style decides what touches a frame first: 0 nothing, so the pushes of the
// next call's arguments and return address fault; 1 a byte in its middle;
// 2 each page from its top down, as stack probes do.
asm(".text\n"
    ".globl StackDescend\n"
    ".type StackDescend, @function\n"
    "StackDescend:\n"
    "    pushl %ebp\n"
    "    movl %esp, %ebp\n"
    "    movl 8(%ebp), %ecx\n"
    "    movl 12(%ebp), %edx\n"
    "    subl %ecx, %esp\n"
    "    cmpl $1, %edx\n"
    "    jne 1f\n"
    "    movl %ecx, %eax\n"
    "    shrl $1, %eax\n"
    "    movb $1, (%esp,%eax)\n"
    "1:  cmpl $2, %edx\n"
    "    jne 3f\n"
    "    movl %ebp, %eax\n"
    "2:  subl $4096, %eax\n"
    "    cmpl %esp, %eax\n"
    "    jb 3f\n"
    "    movb $1, (%eax)\n"
    "    jmp 2b\n"
    "3:  pushl %edx\n"
    "    pushl %ecx\n"
    "    call StackDescend\n"
    "    leave\n"
    "    ret\n"
    ".size StackDescend, .-StackDescend\n"
    // StackLeap(target, frame, style): StackDescend from the stack pointer
    // target, further down the stack; it does not come back.
    ".globl StackLeap\n"
    ".type StackLeap, @function\n"
    "StackLeap:\n"
    "    movl 4(%esp), %eax\n"
    "    movl 8(%esp), %ecx\n"
    "    movl 12(%esp), %edx\n"
    "    movl %eax, %esp\n"
    "    pushl %edx\n"
    "    pushl %ecx\n"
    "    call StackDescend\n"
    "    hlt\n"
    ".size StackLeap, .-StackLeap\n");
void StackDescend(unsigned long frame, int style);
[[noreturn]] void StackLeap(unsigned long target, unsigned long frame, int style);

// Where the stack may grow to from here, as the kernel decides it: no lower
// than its mapping's top less the limit, nor than 1 MiB (the kernel's stack
// guard gap) above the nearest mapping below it. 0 when it cannot be read.
unsigned long StackReachBottom() {
    unsigned long here = reinterpret_cast<unsigned long>(__builtin_frame_address(0));
    FILE* maps = fopen("/proc/self/maps", "r");
    if (maps == nullptr) {
        return 0;
    }
    unsigned long start, end, stackStart = 0, stackEnd = 0, below = 0;
    char line[512];
    while (fgets(line, sizeof line, maps) != nullptr) {
        if (sscanf(line, "%lx-%lx", &start, &end) != 2) {
            continue;
        }
        if (start <= here && here < end) {
            stackStart = start;
            stackEnd = end;
        } else if (end <= here && end > below) {
            below = end;
        }
    }
    fclose(maps);
    unsigned long bottom = below + (1ul << 20);
    rlimit limit;
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < stackEnd && stackEnd - limit.rlim_cur > bottom) {
        bottom = stackEnd - limit.rlim_cur;
    }
    return stackStart > bottom ? bottom : 0;
}

// The stack runs out under the limit the program was started with, in
// frames of the size the second argument gives. The recursion starts 8 MiB
// above the deepest point the stack may reach, so that a deep limit costs
// no more memory than a shallow one: the kernel grows the stack to the
// leap's target in one step, as it does for a recursion that gets there.
void StackOverflowStyled(int style, const char* frameText) {
    unsigned long frame = frameText != nullptr ? strtoul(frameText, nullptr, 0) : 256;
    unsigned long bottom = StackReachBottom();
    unsigned long here = reinterpret_cast<unsigned long>(__builtin_frame_address(0));
    constexpr unsigned long Margin = 8ul << 20;
    if (bottom != 0 && here - bottom > 2 * Margin) {
        StackLeap((bottom + Margin) & ~15ul, frame, style);
    }
    StackDescend(frame, style);
}

// A write to the page right below the nearest mapping below the stack,
// which is not mapped: an access between other mappings, out of the
// stack's reach whatever its limit.
[[gnu::noinline]] void FaultWriteBetweenMappings() {
    unsigned long here = reinterpret_cast<unsigned long>(__builtin_frame_address(0));
    FILE* maps = fopen("/proc/self/maps", "r");
    if (maps == nullptr) {
        return;
    }
    unsigned long start, end, nearest = 0, previousEnd = 0, target = 0;
    char line[512];
    // The lines come in address order.
    while (fgets(line, sizeof line, maps) != nullptr) {
        if (sscanf(line, "%lx-%lx", &start, &end) == 2 && end <= here) {
            if (start > previousEnd) {
                nearest = start;
                target = start - 4096;
            }
            previousEnd = end;
        }
    }
    fclose(maps);
    if (nearest != 0) {
        *reinterpret_cast<volatile char*>(target) = 1;
    }
}

// Code run on the stack: one ret, called.
[[gnu::noinline]] void FaultStackExecute() {
    volatile unsigned char code[16] = {0xC3};
    reinterpret_cast<void (*)()>(const_cast<unsigned char*>(code))();
}

// A write to a page of the stack made read-only.
[[gnu::noinline]] void FaultStackReadOnly() {
    volatile char area[3 * 4096];
    unsigned long page = (reinterpret_cast<unsigned long>(area) + 4095) & ~4095ul;
    mprotect(reinterpret_cast<void*>(page), 4096, PROT_READ);
    *reinterpret_cast<volatile char*>(page) = 1;
    area[0] = 0;
}

// A push through a stack pointer that points into the program's code, or
// near address 0: the fault is nowhere near the stack.
[[gnu::noinline]] void FaultPushIntoCode() {
    asm volatile("movl %%esp, %%ebx\n\tmovl %0, %%esp\n\tpushl $0\n\tmovl %%ebx, %%esp"
                 :
                 : "r"(reinterpret_cast<unsigned long>(&FaultPushIntoCode) + 64)
                 : "ebx", "memory");
}

[[gnu::noinline]] void FaultPushNearNull() {
    asm volatile("movl %%esp, %%ebx\n\tmovl $16, %%esp\n\tpushl $0\n\tmovl %%ebx, %%esp"
                 :
                 :
                 : "ebx", "memory");
}

[[gnu::noinline]] void FaultInto() {
    asm volatile("movl $0x7fffffff, %%eax\n\taddl $1, %%eax\n\tinto" : : : "eax");
}

[[gnu::noinline]] void FaultBound() {
    static int limits[2] = {0, 1};
    asm volatile("movl $5, %%eax\n\tboundl %%eax, %0" : : "m"(limits) : "eax");
}

[[gnu::noinline]] void FaultHalt() {
    asm volatile("hlt");
}

[[gnu::noinline]] void FaultPortInput() {
    asm volatile("inb $0x60, %%al" : : : "eax");
}

[[gnu::noinline]] void FaultBreakpoint() {
    asm volatile("int3");
}

[[gnu::noinline]] void FaultIllegal() {
    asm volatile("ud2");
}

// An interrupt from the terminal, sent by the process to itself: the host
// delivers it as the system call returns, inside this function.
[[gnu::noinline]] void RaiseInterrupt() {
    asm volatile("movl $20, %%eax\n\tint $0x80\n\t"                                    // getpid
                 "movl %%eax, %%ebx\n\tmovl $2, %%ecx\n\tmovl $37, %%eax\n\tint $0x80" // kill
                 :
                 :
                 : "eax", "ebx", "ecx", "memory");
}

[[gnu::noinline]] void RaiseLanguageException(DWORD count) {
    const ULONG_PTR arguments[2] = {reinterpret_cast<ULONG_PTR>(&RaiseLanguageException), 0x1234};
    RaiseException(LanguageExceptionCode, EXCEPTION_NONCONTINUABLE, count, arguments);
}

// A write through null that a handler of the program's own steps over.
extern char FaultResumePoint[];
[[gnu::noinline]] void FaultAndResume() {
    asm volatile("xorl %%eax, %%eax\n\tmovl %%eax, (%%eax)\n"
                 ".globl FaultResumePoint\n"
                 "FaultResumePoint:"
                 :
                 :
                 : "eax", "memory");
}

// The argument after the fault's name, null when there is none.
const char* FaultOption;

// Set by the argument "fpu" after the fault's name: the process then writes
// the x87 control and status words as it ends, after everything the runtime
// wrote.
bool SayFpuAtExit;

// The program is linked with --wrap=ExitProcess: the runtime's last call
// comes here, past the start-up or the fault handler's reset of the unit.
[[noreturn]] void WINAPI __real_ExitProcess(UINT status);
[[noreturn]] void WINAPI __wrap_ExitProcess(UINT status) {
    if (SayFpuAtExit) {
        unsigned short control = 0, state = 0;
        asm volatile("fnstcw %0\n\tfnstsw %1" : "=m"(control), "=m"(state));
        char line[32];
        int length = snprintf(line, sizeof line, "fpu %04X %04X\n", control, state);
        ssize_t ignored = write(1, line, static_cast<size_t>(length));
        (void)ignored;
    }
    __real_ExitProcess(status);
}

} // extern "C"

namespace {

void Say(const char* text) {
    ssize_t ignored = write(1, text, strlen(text));
    (void)ignored;
}

struct NamedRegion {
    ProtectedRegion region; // first: the clean-up finds the name from it
    const char* name;
};

void SayName(ProtectedRegion* region) {
    Say(reinterpret_cast<NamedRegion*>(region)->name);
    Say("\n");
}

void Enter(NamedRegion* region, const char* name) {
    region->name = name;
    EnterProtectedRegion(&region->region, SayName);
}

EXCEPTION_DISPOSITION StepOverFault(EXCEPTION_RECORD* record, void*, CONTEXT* context, void*) {
    if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION ||
        (record->ExceptionFlags & EXCEPTION_UNWINDING) != 0) {
        return ExceptionContinueSearch;
    }
    context->Eip = reinterpret_cast<DWORD>(FaultResumePoint);
    return ExceptionContinueExecution;
}

// Names the place where the unwind is to go on, as an offset like the
// report's.
EXCEPTION_DISPOSITION SayUnwindTarget(EXCEPTION_RECORD* record, void*, CONTEXT* context, void*) {
    if ((record->ExceptionFlags & EXCEPTION_UNWINDING) != 0) {
        char line[32];
        snprintf(line, sizeof line, "target %08lX\n", context->Eip - CodeSectionStart());
        Say(line);
    }
    return ExceptionContinueSearch;
}

EXCEPTION_REGISTRATION_RECORD** ChainHead() {
    return &reinterpret_cast<NT_TIB*>(NtCurrentTeb())->ExceptionList;
}

void PushRegistration(EXCEPTION_REGISTRATION_RECORD* registration, PEXCEPTION_ROUTINE handler) {
    registration->Next = *ChainHead();
    registration->Handler = handler;
    *ChainHead() = registration;
}

// Every registration is taken out again after the calls it covers, as the
// program's own routines do: the compiler sees the fault functions touch no
// registration, and would otherwise let the frame that holds it go before
// the fault (a tail call) and drop its stores.
void PopRegistration(EXCEPTION_REGISTRATION_RECORD* registration) {
    *ChainHead() = registration->Next;
}

struct Fault {
    const char* name;
    void (*run)();
};

const Fault Faults[] = {
    {"null-write", FaultNullWrite},
    {"call-null", FaultCallNull},
    {"int-divide", FaultIntDivide},
    {"int-divide-memory", FaultIntDivideMemory},
    {"quotient-overflow", FaultQuotientOverflow},
    {"float-divide",
     [] {
         FaultFloatDivide();
         asm volatile("fstp %st(0)");
     }},
    {"float-overflow", FaultFloatOverflow},
    {"float-invalid", FaultFloatInvalid},
    {"float-stack", FaultFloatStack},
    {"float-denormal", FaultFloatDenormal},
    {"float-underflow", FaultFloatUnderflow},
    {"float-inexact", FaultFloatInexact},
    // Every field of the control word changed (24-bit precision, round
    // toward zero, every exception masked), then a fault of another kind.
    {"foreign-control-word",
     [] {
         LoadControlWord(0x0C3F);
         FaultNullWrite();
     }},
    {"none", [] {}},
    // The stack's limit comes down to 8 MiB first, so that an unlimited one
    // does not make the recursion take all memory.
    {"stack-overflow",
     [] {
         rlimit stack;
         if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur > (8u << 20)) {
             stack.rlim_cur = 8u << 20;
             setrlimit(RLIMIT_STACK, &stack);
         }
         Sink = Recurse(0);
     }},
    {"stack-overflow-wide",
     [] {
         rlimit stack;
         if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur > (8u << 20)) {
             stack.rlim_cur = 8u << 20;
             setrlimit(RLIMIT_STACK, &stack);
         }
         Sink = RecurseWide(0);
     }},
    // Under the limit the program was started with: the style of call
    // and, as the argument after it, the frame's size.
    {"stack-call", [] { StackOverflowStyled(0, FaultOption); }},
    {"stack-middle", [] { StackOverflowStyled(1, FaultOption); }},
    {"stack-probe", [] { StackOverflowStyled(2, FaultOption); }},
    {"stack-execute", FaultStackExecute},
    {"write-between-mappings", FaultWriteBetweenMappings},
    {"stack-read-only", FaultStackReadOnly},
    {"push-into-code", FaultPushIntoCode},
    {"push-near-null", FaultPushNearNull},
    {"into", FaultInto},
    {"bound", FaultBound},
    {"hlt", FaultHalt},
    {"port-input", FaultPortInput},
    {"breakpoint", FaultBreakpoint},
    {"illegal", FaultIllegal},
    {"interrupt", RaiseInterrupt},
    {"language-0", [] { RaiseLanguageException(0); }},
    {"language-1", [] { RaiseLanguageException(1); }},
    {"language-2", [] { RaiseLanguageException(2); }},
    {"foreign-exception", [] { RaiseException(0xE0000001, 0, 0, nullptr); }},
    // The frame removed again: nothing takes the fault.
    {"no-frame",
     [] {
         RemoveFaultFrame();
         FaultNullWrite();
     }},
    // Clean-ups run newest first, before the report.
    {"regions-fault",
     [] {
         NamedRegion outer, inner;
         Enter(&outer, "outer");
         Enter(&inner, "inner");
         FaultNullWrite();
         LeaveProtectedRegion(&inner.region);
         LeaveProtectedRegion(&outer.region);
     }},
    {"regions-language",
     [] {
         NamedRegion outer, inner;
         Enter(&outer, "outer");
         Enter(&inner, "inner");
         RaiseLanguageException(2);
         LeaveProtectedRegion(&inner.region);
         LeaveProtectedRegion(&outer.region);
     }},
    // A region left normally runs its clean-up then, and never again.
    {"region-left",
     [] {
         NamedRegion outer, inner;
         Enter(&outer, "outer");
         Enter(&inner, "inner");
         LeaveProtectedRegion(&inner.region);
         FaultNullWrite();
         LeaveProtectedRegion(&outer.region);
     }},
    // Ending the program directly runs no clean-up.
    {"regions-terminate",
     [] {
         NamedRegion outer, inner;
         Enter(&outer, "outer");
         Enter(&inner, "inner");
         Terminate(1);
     }},
    {"regions-heap-error",
     [] {
         NamedRegion outer, inner;
         Enter(&outer, "outer");
         Enter(&inner, "inner");
         HeapRelease(reinterpret_cast<void*>(4));
         LeaveProtectedRegion(&inner.region);
         LeaveProtectedRegion(&outer.region);
     }},
    // The unwind is to go on right after the top-level handler's call.
    {"unwind-target",
     [] {
         EXCEPTION_REGISTRATION_RECORD own;
         PushRegistration(&own, SayUnwindTarget);
         FaultNullWrite();
         PopRegistration(&own);
     }},
    // A handler above the frame that resumes after the fault.
    {"resume",
     [] {
         EXCEPTION_REGISTRATION_RECORD own;
         PushRegistration(&own, StepOverFault);
         FaultAndResume();
         PopRegistration(&own);
         Say("resumed\n");
     }},
};

Int32 FaultBody() {
    CountedString name = nullptr;
    ArgumentAt(1, &name);
    CountedString option = nullptr;
    ArgumentAt(2, &option);
    SayFpuAtExit = option != nullptr && strcmp(option, "fpu") == 0;
    FaultOption = option;
    for (const Fault& fault : Faults) {
        if (name != nullptr && strcmp(name, fault.name) == 0) {
            fault.run();
            return 0;
        }
    }
    Say("unknown fault\n");
    return 3;
}

} // namespace

void EncoderMain() {
    RunTestProgram(FaultBody);
}
