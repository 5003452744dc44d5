// Which fault is a stack overflow.
#include "platform/linux/internal/stack_overflow.h"
#include "platform/linux/internal/thread_block.h"

#include <gtest/gtest.h>

namespace {

TEST(StackOverflowTest, OnlyAFaultNearTheStackPointerBelowTheTopIsAnOverflow) {
    NT_TIB* tib = &NtCurrentTeb()->Tib;
    LPVOID savedTop = tib->StackBase;
    tib->StackBase = reinterpret_cast<LPVOID>(0x80000000);
    CONTEXT context = {};
    context.Esp = 0x7FFF0000;
    EXPECT_TRUE(IsStackOverflow(0x7FFEFFFC, &context)); // a push
    EXPECT_TRUE(IsStackOverflow(0x7FFF0010, &context)); // a store into a new frame
    EXPECT_FALSE(IsStackOverflow(0, &context));
    EXPECT_FALSE(IsStackOverflow(0x7FF00000, &context));
    context.Esp = 0x7FFFFF00;
    EXPECT_FALSE(IsStackOverflow(0x80000100, &context)); // above the stack's top
    tib->StackBase = savedTop;
}

} // namespace
