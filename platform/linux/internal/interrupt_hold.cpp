// Interrupts held back while held code runs.
#include "platform/linux/internal/interrupt_hold.h"
#include "platform/linux/internal/kernel_entry.h"
#include "platform/linux/internal/signal_start.h"
#include "platform/linux/internal/thread_block.h"
#include "platform/linux/kernel/signals.h"

namespace {

// The held code's bounds, which the program's link sets; a program without
// held code has neither.
extern "C" [[gnu::weak]] const unsigned char __held_code_start[];
extern "C" [[gnu::weak]] const unsigned char __held_code_end[];

// The program's code, as the default link lays it out.
extern "C" const unsigned char __executable_start[];
extern "C" const unsigned char __etext[];

// The processor's trap flag in eflags, and the vector of its single step.
constexpr unsigned long TrapFlag = 0x100;
constexpr unsigned long TrapDebug = 1;

// `call rel32`: e8 and the target's distance from the next instruction.
constexpr unsigned char CallNear = 0xE8;
constexpr unsigned long CallNearLength = 5;

// The walk of the frame chain reads the stack between the stack pointer and
// the stack's top, no deeper than the usual stack limit and no further than
// this many frames; a deeper stack is left to the instruction alone.
constexpr unsigned long WalkReach = 8 * 1024 * 1024;
constexpr int WalkFrames = 256;

// An interrupt is waiting for held code to end.
bool pending;

bool IsHeldCode(unsigned long address) {
    unsigned long start = reinterpret_cast<unsigned long>(__held_code_start);
    return address - start < reinterpret_cast<unsigned long>(__held_code_end) - start;
}

// The instruction at address, about to run, calls held code: the step goes
// on straight into it (as EncoderMain goes from the fault frame to the
// start-up).
bool CallsHeldCode(unsigned long address) {
    unsigned long start = reinterpret_cast<unsigned long>(__executable_start);
    unsigned long end = reinterpret_cast<unsigned long>(__etext);
    if (address < start || address > end - CallNearLength) {
        return false;
    }
    const unsigned char* code = reinterpret_cast<const unsigned char*>(address);
    if (code[0] != CallNear) {
        return false;
    }
    unsigned long distance = 0;
    for (unsigned long i = 0; i < 4; ++i) {
        distance |= static_cast<unsigned long>(code[1 + i]) << (8 * i);
    }
    return IsHeldCode(address + CallNearLength + distance);
}

// Whether execution is inside held code: at an instruction of it (in a
// system call, at the program's call), about to call it, or in a call it
// made. Every function of the program keeps a frame pointer, so the return
// address of each open call is in the frame chain; a call that has not set
// up its frame yet, or has taken it down, has its return address at the
// stack pointer or right above the frame pointer it saved.
bool InHeldCode(const unsigned long* registers) {
    unsigned long esp = registers[kernel::RegisterEsp];
    unsigned long at = CallSiteOf(registers[kernel::RegisterEip], esp);
    if (IsHeldCode(at) || CallsHeldCode(at)) {
        return true;
    }
    unsigned long top = reinterpret_cast<unsigned long>(NtCurrentTeb()->Tib.StackBase);
    if (esp >= top || top - esp > WalkReach || top - esp < 8) {
        return false;
    }
    const unsigned long* stack = reinterpret_cast<const unsigned long*>(esp);
    if (IsHeldCode(stack[0]) || IsHeldCode(stack[1])) {
        return true;
    }
    unsigned long frame = registers[kernel::RegisterEbp];
    for (int n = 0; n < WalkFrames && frame >= esp && frame < top && top - frame >= 8; ++n) {
        const unsigned long* words = reinterpret_cast<const unsigned long*>(frame);
        if (IsHeldCode(words[1])) {
            return true;
        }
        if (words[0] <= frame) {
            break;
        }
        frame = words[0];
    }
    return false;
}

} // namespace

int HeldSignal(int signal, kernel::UserContext* host) {
    unsigned long* registers = host->machine.registers;
    if (signal == kernel::SignalInterrupt) {
        // A second interrupt while one waits is the same interrupt.
        if (pending) {
            return 0;
        }
        // Without the steps' handler, the first step would end the process:
        // the interrupt is then dispatched at once.
        if (!InHeldCode(registers) || !StartStepTraps()) {
            return signal;
        }
        pending = true;
        registers[kernel::RegisterFlags] |= TrapFlag;
        return 0;
    }
    if (signal != kernel::SignalTrap || !pending || registers[kernel::RegisterTrap] != TrapDebug) {
        return signal;
    }
    if (InHeldCode(registers)) {
        return 0;
    }
    pending = false;
    registers[kernel::RegisterFlags] &= ~TrapFlag;
    return kernel::SignalInterrupt;
}
