// Telling a stack overflow from other bad accesses, by the stack's own range.
#include "platform/linux/internal/stack_overflow.h"
#include "platform/linux/internal/thread_block.h"
#include "platform/linux/kernel/memory.h"
#include "platform/linux/kernel/process.h"

namespace {

// The kernel keeps this much free of other mappings below the lowest address
// the stack may grow to (its stack guard gap, 256 pages): an access there is
// the stack failing to grow, as a frame touched first in its middle does.
constexpr ULONG_PTR GuardGap = 256 * kernel::PageSize;

// A stack with no limit, or one beyond the address space, is taken to
// reserve this much, so that low memory never counts as stack.
constexpr ULONG_PTR LargestReserve = 1ul << 30;

// The lowest address of the range: the top less the reserved size, which
// the first fault asks for (a run with no fault makes no call for it).
ULONG_PTR RangeBottom(NT_TIB* tib, ULONG_PTR top) {
    if (tib->StackLimit != nullptr) {
        return reinterpret_cast<ULONG_PTR>(tib->StackLimit);
    }
    ULONG_PTR reserve = LargestReserve;
    kernel::Limit limit;
    if (!kernel::Failed(kernel::GetLimit(kernel::LimitStack, &limit)) &&
        limit.current < LargestReserve) {
        reserve = limit.current;
    }
    reserve += GuardGap;
    ULONG_PTR bottom = top > reserve + kernel::PageSize ? top - reserve : kernel::PageSize;
    tib->StackLimit = reinterpret_cast<LPVOID>(bottom);
    return bottom;
}

} // namespace

bool IsStackOverflow(ULONG_PTR address) {
    NT_TIB* tib = &NtCurrentTeb()->Tib;
    ULONG_PTR top = reinterpret_cast<ULONG_PTR>(tib->StackBase);
    if (top == 0 || address >= top) {
        return false;
    }
    return address >= RangeBottom(tib, top);
}
