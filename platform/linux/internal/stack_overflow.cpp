// Telling a stack overflow from other bad accesses, by the stack's own reach.
#include "platform/linux/internal/stack_overflow.h"
#include "platform/linux/internal/thread_block.h"
#include "platform/linux/kernel/memory.h"
#include "platform/linux/kernel/process.h"

namespace {

// The kernel keeps this much free of other mappings below the lowest address
// the stack may grow to (its stack guard gap, 256 pages): an access there is
// the stack failing to grow, as a frame touched first in its middle does.
constexpr ULONG_PTR GuardGap = 256 * kernel::PageSize;

// The lowest address the limit lets the stack reach, less the guard gap,
// which the first fault asks for (a run with no fault makes no call for it).
// With no limit, or one deeper than the address space below the top, only
// the null page is out of the limit's reach.
ULONG_PTR LimitBottom(NT_TIB* tib, ULONG_PTR top) {
    if (tib->StackLimit != nullptr) {
        return reinterpret_cast<ULONG_PTR>(tib->StackLimit);
    }
    ULONG_PTR bottom = kernel::PageSize;
    kernel::Limit limit;
    if (!kernel::Failed(kernel::GetLimit(kernel::LimitStack, &limit)) && limit.current < top &&
        top - limit.current > GuardGap + kernel::PageSize) {
        bottom = top - limit.current - GuardGap;
    }
    tib->StackLimit = reinterpret_cast<LPVOID>(bottom);
    return bottom;
}

// True when no page is mapped from address's page up to the stack: the first
// mapped page above it starts a run of mapped pages up to the top. One call
// per page in between, only at a fault: at an overflow that is a frame's
// width; at most the stack's reach, which holds nothing else.
bool NothingBetween(ULONG_PTR address, ULONG_PTR top) {
    ULONG_PTR page = address & ~(kernel::PageSize - 1);
    while (page < top && !kernel::IsPageMapped(page)) {
        page += kernel::PageSize;
    }
    return page < top && kernel::IsRangeMapped(page, top - page);
}

} // namespace

bool IsStackOverflow(ULONG_PTR address, ULONG_PTR access, bool missing) {
    if (!missing || access == EXCEPTION_EXECUTE_FAULT) {
        return false;
    }
    NT_TIB* tib = &NtCurrentTeb()->Tib;
    ULONG_PTR top = reinterpret_cast<ULONG_PTR>(tib->StackBase);
    if (top == 0 || address >= top || address < LimitBottom(tib, top)) {
        return false;
    }
    return NothingBetween(address, top);
}
