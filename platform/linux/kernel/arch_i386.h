// The one architecture-specific part of the Linux layer: how a system call
// is made on 32-bit x86, the call numbers, the process entry's first
// instructions and the signal restorer. Every other file of the layer calls
// the kernel through the headers beside this one.
#pragma once

namespace kernel {

// System call numbers of the i386 kernel interface.
enum CallNumber : long {
    CallExit = 1,
    CallRead = 3,
    CallWrite = 4,
    CallOpen = 5,
    CallClose = 6,
    CallGetPid = 20,
    CallReadLink = 85,
    CallMmap = 90, // the one-argument form: a block of six words
    CallMunmap = 91,
    CallMprotect = 125,
    CallSeek = 140, // _llseek: 64-bit positions in two words
    CallPoll = 168,
    CallSignalReturn = 173,
    CallSignalAction = 174,
    CallSignalMask = 175,
    CallSignalStack = 186,
    CallGetLimit = 191,
    CallTruncate = 194, // ftruncate64
    CallStat = 195,     // stat64
    CallFileStat = 197, // fstat64
    CallControl = 221,  // fcntl64
    CallGetThreadId = 224,
    CallSetThreadArea = 243,
    CallExitGroup = 252,
    CallSignalThread = 270, // tgkill
    CallDuplicate = 330,    // dup3
    CallPipe = 331,         // pipe2
};

// A system call through int $0x80: the number in eax, the arguments in ebx,
// ecx, edx, esi and edi; the result, or minus the error number, in eax.
inline long Call(long number, long a = 0, long b = 0, long c = 0, long d = 0, long e = 0) {
    long result;
    asm volatile("int $0x80"
                 : "=a"(result)
                 : "0"(number), "b"(a), "c"(b), "d"(c), "S"(d), "D"(e)
                 : "memory", "cc");
    return result;
}

// A result from -4095 to -1 is an error; anything else (an address above
// 2 GiB among them) is a value.
inline bool Failed(long result) {
    return static_cast<unsigned long>(result) > static_cast<unsigned long>(-4096L);
}

} // namespace kernel

// The process entry: the kernel starts the program with the stack pointer at
// argc, argv..., 0, envp..., 0, auxv. The frame pointer is cleared (the end
// of every frame chain), the stack aligned to 16 bytes and function called
// with the initial stack pointer; it never returns.
#define KERNEL_PROCESS_ENTRY(function)                                                             \
    asm(".text\n"                                                                                  \
        ".globl _start\n"                                                                          \
        ".type _start, @function\n"                                                                \
        "_start:\n"                                                                                \
        "    xorl %ebp, %ebp\n"                                                                    \
        "    movl %esp, %eax\n"                                                                    \
        "    andl $-16, %esp\n"                                                                    \
        "    subl $12, %esp\n"                                                                     \
        "    pushl %eax\n"                                                                         \
        "    call " #function "\n"                                                                 \
        "    hlt\n")

// The signal restorer: a handler installed with SA_RESTORER returns into
// this, which hands the saved context back to the kernel.
#define KERNEL_SIGNAL_RESTORER(name)                                                               \
    asm(".text\n"                                                                                  \
        ".globl " #name "\n"                                                                       \
        ".type " #name ", @function\n" #name ":\n"                                                 \
        "    movl $173, %eax\n"                                                                    \
        "    int $0x80\n")
