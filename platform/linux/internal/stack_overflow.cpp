// Telling a stack overflow from other bad accesses.
#include "platform/linux/internal/stack_overflow.h"
#include "platform/linux/internal/thread_block.h"

namespace {

// How far from the stack pointer an access that grows the stack lands: a
// push just below it, a store into a new frame just above it.
constexpr unsigned long long StackReach = 64 * 1024;

} // namespace

// A fault near the stack pointer can only be the stack failing to grow:
// everything else there is the stack's own mapped memory. Above the
// thread's stack top (when known) lies other memory, not stack.
bool IsStackOverflow(ULONG_PTR address, const CONTEXT* context) {
    unsigned long long at = address;
    unsigned long long sp = context->Esp;
    ULONG_PTR top = reinterpret_cast<ULONG_PTR>(NtCurrentTeb()->Tib.StackBase);
    bool nearStackPointer = at + StackReach >= sp && at < sp + StackReach;
    return nearStackPointer && (top == 0 || address < top);
}
