// The suite's probe: a program of the runtime with an entry of its own.
//   probe line FILE [WORD...]  writes the raw command line after the
//                              program's own token to FILE, byte for byte
//   probe fault KIND           starts like the program, then commits the
//                              fault KIND (see Faults below)
// Each fault sits in a function of its own, so that the suite can check that
// the reported offset leads back to it on either platform.
#include "core/arguments.h"
#include "faults/fault_frame.h"
#include "heap/heap_entry_table.h"
#include "platform/win32.h"
#include "strings/short_text.h"
#include "tests/helpers/program_entry.h"
#include "textfile/text_file.h"

namespace {

// Statuses of the probe's own, distinct from the run-time error numbers.
constexpr Int32 StatusUnknownRequest = 3;
constexpr Int32 StatusFaultReturned = 4;

bool Equal(CountedString value, const char* text) {
    Int32 i = 0;
    for (; text[i] != 0; ++i) {
        if (i >= StrLength(value) || value[i] != text[i]) {
            return false;
        }
    }
    return i == StrLength(value);
}

void WriteCommandLine() {
    const char* line = GetCommandLineA();
    CountedString token = nullptr;
    const char* tail = NextArgument(line, &token);
    StrRelease(&token);
    Int32 length = 0;
    while (tail[length] != 0) {
        ++length;
    }
    CountedString name = nullptr;
    ArgumentAt(2, &name);
    static ShortText shortName;
    StrToShort(shortName, name, 255);
    StrRelease(&name);
    static TextFileRecord file;
    TextAssign(&file, shortName);
    TextRewrite(&file);
    TextWriteBlock(&file, tail, length);
    TextFlush(&file);
    TextClose(&file);
}

// An address in the first page, which no process maps; read through a
// volatile so the compiler cannot see through it.
Address volatile UnmappedAddress = 16;

[[gnu::noinline]] void FaultAccess() {
    *reinterpret_cast<volatile Int32*>(UnmappedAddress) = 1;
}

[[gnu::noinline]] void FaultExecuteZero() {
    void (*volatile nowhere)() = nullptr;
    nowhere();
}

[[gnu::noinline]] void FaultDivide() {
    volatile Int32 zero = 0;
    volatile Int32 quotient = 7 / zero;
    (void)quotient;
}

[[gnu::noinline]] void FaultFloatOverflow() {
    volatile long double big = 1e4000L;
    volatile long double product = big * big;
    (void)product;
}

[[gnu::noinline]] void FaultFloatDivide() {
    volatile long double zero = 0;
    volatile long double quotient = 1 / zero;
    (void)quotient;
}

// Recurses while depth stays above 0, which it always does; the compiler
// cannot know that the stack ends first.
Int32 volatile RecursionLimit = 0;

[[gnu::noinline]] void FaultStackOverflow(volatile Byte* previous, Int32 depth) {
    volatile Byte frame[1024];
    frame[0] = previous[0];
    if (depth != RecursionLimit) {
        FaultStackOverflow(frame, depth + 1);
    }
    frame[1] = 0; // keeps the call from becoming a jump
}

[[gnu::noinline]] void FaultBound() {
    static Int32 limits[2] = {0, 1};
    asm volatile("movl $5, %%eax\n\tbound %%eax, %0" : : "m"(limits) : "eax");
}

[[gnu::noinline]] void FaultIntegerOverflow() {
    asm volatile("movl $0x7fffffff, %%eax\n\taddl $1, %%eax\n\tinto" : : : "eax", "cc");
}

[[gnu::noinline]] void FaultPrivileged() {
    asm volatile("cli");
}

[[gnu::noinline]] void LanguageTarget() {
    asm volatile("");
}

[[gnu::noinline]] void FaultLanguage() {
    ULONG_PTR information[2] = {reinterpret_cast<ULONG_PTR>(&LanguageTarget), 0};
    RaiseException(LanguageExceptionCode, EXCEPTION_NONCONTINUABLE, 2, information);
}

[[gnu::noinline]] void FaultReleaseTwice() {
    void* block = ActiveHeapTable.allocate(16);
    ActiveHeapTable.release(block);
    ActiveHeapTable.release(block);
}

// A fault while a file is open: the file keeps only what its buffer had
// already handed to the system.
[[gnu::noinline]] void FaultWithOpenFile() {
    static constexpr auto literal = MakeLiteral("open.txt");
    static ShortText name;
    StrToShort(name, literal.Value(), 255);
    static TextFileRecord file;
    TextAssign(&file, name);
    TextRewrite(&file);
    for (Int32 i = 0; i < 200; ++i) {
        TextWriteChar(&file, static_cast<char>('a' + i % 26));
    }
    FaultAccess();
}

// More than a 32-bit process can be given in one piece on either system.
[[gnu::noinline]] void FaultOutOfMemory() {
    ActiveHeapTable.allocate(0xFFFFFF00);
}

[[gnu::noinline]] void FaultBreakpoint() {
    asm volatile("int3");
}

struct Fault {
    const char* name;
    void (*commit)();
};

void OverflowStack() {
    Byte start = 0;
    FaultStackOverflow(&start, 1);
}

const Fault Faults[] = {
    {"access", FaultAccess},
    {"execute-zero", FaultExecuteZero},
    {"divide", FaultDivide},
    {"float-overflow", FaultFloatOverflow},
    {"float-divide", FaultFloatDivide},
    {"stack-overflow", OverflowStack},
    {"bound", FaultBound},
    {"integer-overflow", FaultIntegerOverflow},
    {"privileged", FaultPrivileged},
    {"language", FaultLanguage},
    {"release-twice", FaultReleaseTwice},
    {"out-of-memory", FaultOutOfMemory},
    {"open-file", FaultWithOpenFile},
    {"breakpoint", FaultBreakpoint},
};

Int32 CommitFault() {
    CountedString kind = nullptr;
    ArgumentAt(2, &kind);
    for (const Fault& fault : Faults) {
        if (Equal(kind, fault.name)) {
            StrRelease(&kind);
            fault.commit();
            return StatusFaultReturned;
        }
    }
    StrRelease(&kind);
    return StatusUnknownRequest;
}

Int32 ProbeBody() {
    CountedString request = nullptr;
    ArgumentAt(1, &request);
    bool line = Equal(request, "line");
    bool fault = Equal(request, "fault");
    StrRelease(&request);
    if (line) {
        WriteCommandLine();
        return 0;
    }
    if (fault) {
        return CommitFault();
    }
    return StatusUnknownRequest;
}

} // namespace

void EncoderMain() {
    RunTestProgram(ProbeBody);
}
