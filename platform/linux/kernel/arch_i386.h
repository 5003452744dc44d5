// The i386 kernel interface and the processor's facts the layer reads: the
// call numbers, how a system call is made, the records the kernel reads and
// writes as i386 lays them out (stat64, user_desc, sigset, sigaction,
// siginfo, ucontext and the x87 state), the trap vectors, page-fault error
// bits and x87 status bits a fault's context carries, the encoding of a call
// through a pointer, the fs segment's load, the process entry's first
// instructions and the signal restorer. With the decoder of a faulting
// instruction (internal/exception_i386.cpp) this is all of the Linux layer
// that knows the architecture. The headers beside this one wrap the calls by
// subject; the rest of the layer calls the kernel through them.
#pragma once

// rt_sigreturn, named once for both the enumeration and the restorer's
// instructions.
#define KERNEL_CALL_SIGNAL_RETURN 173
#define KERNEL_TEXT(x) KERNEL_TEXT_OF(x)
#define KERNEL_TEXT_OF(x) #x

namespace kernel {

// System call numbers of the i386 kernel interface.
enum CallNumber : long {
    CallRead = 3,
    CallWrite = 4,
    CallOpen = 5,
    CallClose = 6,
    CallUnlink = 10,
    CallGetPid = 20,
    CallReadLink = 85,
    CallMmap = 90, // the one-argument form: a block of six words
    CallMunmap = 91,
    CallMprotect = 125,
    CallSeek = 140, // _llseek: 64-bit positions in two words
    CallSync = 144, // msync
    CallPoll = 168,
    CallSignalReturn = KERNEL_CALL_SIGNAL_RETURN,
    CallSignalAction = 174,
    CallSignalMask = 175,
    CallSignalStack = 186,
    CallGetLimit = 191,
    CallTruncate = 194, // ftruncate64
    CallStat = 195,     // stat64
    CallFileStat = 197, // fstat64
    CallResident = 218, // mincore
    CallControl = 221,  // fcntl64
    CallGetThreadId = 224,
    CallSetThreadArea = 243,
    CallExitGroup = 252,
    CallSignalThread = 270, // tgkill
    CallDuplicate = 330,    // dup3
    CallPipe = 331,         // pipe2
};

// Where system calls enter the kernel: the vDSO's __kernel_vsyscall when
// the auxiliary vector names it (AT_SYSINFO), which takes the fastest way
// the processor offers; else KernelTrapEntry, an int $0x80 and a return.
// Either preserves every register but eax. The start sets it before its
// first call (internal/kernel_entry.h).
extern "C" void (*KernelEntry)(void);
extern "C" void KernelTrapEntry(void);

// A system call: the number in eax, the arguments in ebx, ecx, edx, esi and
// edi; the result, or minus the error number, in eax.
inline long Call(long number, long a = 0, long b = 0, long c = 0, long d = 0, long e = 0) {
    long result;
    asm volatile("call *%[entry]"
                 : "=a"(result)
                 : [entry] "m"(KernelEntry), "0"(number), "b"(a), "c"(b), "d"(c), "S"(d), "D"(e)
                 : "memory", "cc");
    return result;
}

// A result from -4095 to -1 is an error; anything else (an address above
// 2 GiB among them) is a value.
inline bool Failed(long result) {
    return static_cast<unsigned long>(result) > static_cast<unsigned long>(-4096L);
}

// ---- The records the kernel reads and writes, as i386 lays them out. ----

// struct stat64 of the i386 kernel; 64-bit fields are 4-byte aligned there.
struct FileStatus {
    unsigned long long device;
    unsigned char pad0[4];
    unsigned long shortInode;
    unsigned int mode;
    unsigned int links;
    unsigned long owner;
    unsigned long group;
    unsigned long long specialDevice;
    unsigned char pad3[4];
    long long size;
    unsigned long blockSize;
    unsigned long long blocks;
    unsigned long times[6];
    unsigned long long inode;
} __attribute__((packed, aligned(4)));
static_assert(sizeof(FileStatus) == 96);

// struct user_desc: a segment descriptor in the thread's TLS slots.
struct SegmentDescriptor {
    unsigned int entry; // -1: the kernel picks a free slot and writes it here
    unsigned int base;
    unsigned int limit;
    unsigned int flags; // seg_32bit:1, contents:2, read_exec_only:1, limit_in_pages:1, ...
};
constexpr unsigned int Segment32Bit = 0x01;
constexpr unsigned int SegmentUsable = 0x40;

// A set of signals 1 .. 64, as rt_sigaction and rt_sigprocmask take it.
struct SignalSet {
    unsigned long bits[2];
};
struct SignalAction {
    unsigned long handler;
    unsigned long flags;
    unsigned long restorer;
    SignalSet mask;
};

struct SignalStack {
    void* base;
    int flags;
    unsigned long size;
};

// The leading part of siginfo_t; the fault signals carry the address next.
struct SignalInfo {
    int signal;
    int error;
    int code;
    void* address;
    int rest[28];
};
static_assert(sizeof(SignalInfo) == 128);

// struct _fpstate_32: the x87 state saved at a signal, up to its registers.
struct FloatState {
    unsigned long control;
    unsigned long status;
    unsigned long tag;
    unsigned long errorOffset;
    unsigned long errorSelector;
    unsigned long dataOffset;
    unsigned long dataSelector;
    unsigned char registers[80];
};

// struct sigcontext_32, in the order of its registers.
enum Register : int {
    RegisterGs,
    RegisterFs,
    RegisterEs,
    RegisterDs,
    RegisterEdi,
    RegisterEsi,
    RegisterEbp,
    RegisterEsp,
    RegisterEbx,
    RegisterEdx,
    RegisterEcx,
    RegisterEax,
    RegisterTrap,
    RegisterError,
    RegisterEip,
    RegisterCs,
    RegisterFlags,
    RegisterEspAtSignal,
    RegisterSs,
    RegisterCount
};

struct MachineContext {
    unsigned long registers[RegisterCount];
    FloatState* floatState;
    unsigned long oldMask;
    unsigned long faultAddress;
};

struct UserContext {
    unsigned long flags;
    UserContext* link;
    SignalStack stack;
    MachineContext machine;
    SignalSet mask;
};

// ---- The processor's facts, as a fault's context carries them. ----

// The exception vectors, as RegisterTrap holds them.
enum Trap : int {
    TrapDivide = 0,
    TrapDebug = 1,
    TrapBreakpoint = 3,
    TrapOverflow = 4,
    TrapBounds = 5,
    TrapProtection = 13,
    TrapPageFault = 14,
    TrapFloat = 16,
};

// Page-fault error code bits (RegisterError): a write; an instruction fetch.
constexpr unsigned long PageFaultWrite = 0x2;
constexpr unsigned long PageFaultFetch = 0x10;

// x87 status word bits.
constexpr unsigned long FpuInvalid = 0x01;
constexpr unsigned long FpuDenormal = 0x02;
constexpr unsigned long FpuZeroDivide = 0x04;
constexpr unsigned long FpuOverflow = 0x08;
constexpr unsigned long FpuUnderflow = 0x10;
constexpr unsigned long FpuPrecision = 0x20;
constexpr unsigned long FpuStackFault = 0x40;

// `call *pointer` as the compiler emits it for a pointer at a fixed address:
// ff 15 and the pointer's address, IndirectCallLength bytes in all.
constexpr unsigned long IndirectCallLength = 6;
inline bool IsIndirectCallThrough(const unsigned char* call, const void* pointer) {
    unsigned long target = 0;
    for (unsigned long i = 0; i < 4; ++i) {
        target |= static_cast<unsigned long>(call[2 + i]) << (8 * i);
    }
    return call[0] == 0xFF && call[1] == 0x15 && target == reinterpret_cast<unsigned long>(pointer);
}

// The thread's fs segment, which reaches its information block: the selector
// of entry in the global descriptor table (bit 2 clear) at user privilege
// (3), loaded; and the selector loaded now.
inline unsigned GlobalSelector(unsigned entry) {
    return entry << 3 | 3;
}
inline void LoadThreadSegment(unsigned selector) {
    asm volatile("movl %0, %%fs" : : "r"(selector) : "memory");
}
inline unsigned ThreadSegment() {
    unsigned selector;
    asm volatile("movl %%fs, %0" : "=r"(selector));
    return selector & 0xFFFF;
}
// The word at offset in the thread's fs segment.
inline unsigned long ThreadSegmentWord(unsigned long offset) {
    unsigned long word;
    asm volatile("movl %%fs:(%1), %0" : "=r"(word) : "r"(offset));
    return word;
}

} // namespace kernel

// The trap entry, for a process whose auxiliary vector names no vDSO entry.
#define KERNEL_TRAP_ENTRY(name)                                                                    \
    asm(".text\n"                                                                                  \
        ".globl " #name "\n"                                                                       \
        ".type " #name ", @function\n" #name ":\n"                                                 \
        "    int $0x80\n"                                                                          \
        "    ret\n")

// The process entry: the kernel starts the program with the stack pointer at
// argc, argv..., 0, envp..., 0, auxv. The frame pointer is cleared (the end
// of every frame chain), the stack aligned to 16 bytes and function called
// with the initial stack pointer; it never returns. In a section of its
// own, which opens the code segment (program_layout.ld).
#define KERNEL_PROCESS_ENTRY(function)                                                             \
    asm(".section .text.entry, \"ax\", @progbits\n"                                                \
        ".globl _start\n"                                                                          \
        ".type _start, @function\n"                                                                \
        "_start:\n"                                                                                \
        "    xorl %ebp, %ebp\n"                                                                    \
        "    movl %esp, %eax\n"                                                                    \
        "    andl $-16, %esp\n"                                                                    \
        "    subl $12, %esp\n"                                                                     \
        "    pushl %eax\n"                                                                         \
        "    call " #function "\n"                                                                 \
        "    hlt\n"                                                                                \
        ".previous\n")

// The signal restorer: a handler installed with SA_RESTORER returns into
// this, which hands the saved context back to the kernel.
#define KERNEL_SIGNAL_RESTORER(name)                                                               \
    asm(".text\n"                                                                                  \
        ".globl " #name "\n"                                                                       \
        ".type " #name ", @function\n" #name ":\n"                                                 \
        "    movl $" KERNEL_TEXT(KERNEL_CALL_SIGNAL_RETURN) ", %eax\n"                             \
                                                            "    int $0x80\n")
