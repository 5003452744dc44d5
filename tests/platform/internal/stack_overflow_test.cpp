// Which fault is a stack overflow.
#include "platform/linux/internal/stack_overflow.h"
#include "platform/linux/internal/thread_block.h"

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

// The stack's own range decides: below its top, above its top less the
// limit and the kernel's guard gap, whatever the stack pointer holds.
TEST(StackOverflowTest, AFaultInTheStacksReservedRangeIsAnOverflow) {
    NT_TIB* tib = &NtCurrentTeb()->Tib;
    LPVOID savedTop = tib->StackBase;
    LPVOID savedLimit = tib->StackLimit;
    rlimit saved;
    getrlimit(RLIMIT_STACK, &saved);
    rlimit limit = saved;
    limit.rlim_cur = 8u << 20;
    ASSERT_EQ(setrlimit(RLIMIT_STACK, &limit), 0);
    tib->StackBase = reinterpret_cast<LPVOID>(0xC0000000);
    tib->StackLimit = nullptr; // asked for at the first fault
    const ULONG_PTR bottom = 0xC0000000 - (8u << 20) - (1u << 20);
    EXPECT_TRUE(IsStackOverflow(0xBFFFFFFC));
    EXPECT_TRUE(IsStackOverflow(0xC0000000 - (8u << 20) + 16)); // at the limit
    EXPECT_TRUE(IsStackOverflow(bottom));                       // a wide frame below it
    EXPECT_FALSE(IsStackOverflow(bottom - 1));
    EXPECT_FALSE(IsStackOverflow(0));
    EXPECT_FALSE(IsStackOverflow(0x08049000)); // code, wherever esp points
    EXPECT_FALSE(IsStackOverflow(0xC0000000)); // above the top
    EXPECT_EQ(tib->StackLimit, reinterpret_cast<LPVOID>(bottom));
    tib->StackBase = nullptr; // a thread whose stack is not known has no overflow
    EXPECT_FALSE(IsStackOverflow(0xBFFFFFFC));
    tib->StackBase = savedTop;
    tib->StackLimit = savedLimit;
    setrlimit(RLIMIT_STACK, &saved);
}

} // namespace
