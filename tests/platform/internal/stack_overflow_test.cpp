// Which fault is a stack overflow.
#include "platform/linux/internal/stack_overflow.h"
#include "platform/linux/internal/thread_block.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

constexpr ULONG_PTR MiB = 1 << 20;

// A stand-in for a stack in the test's own memory: its top 64 KiB mapped,
// the rest of 16 MiB below it free but for its lowest page, another mapping.
class StackOverflowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        void* area = mmap(nullptr, 16 * MiB, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(area, MAP_FAILED);
        low = reinterpret_cast<ULONG_PTR>(area);
        top = low + 16 * MiB;
        stackBottom = top - 64 * 1024;
        ASSERT_EQ(munmap(reinterpret_cast<void*>(low + 4096), stackBottom - low - 4096), 0);
        ASSERT_EQ(getrlimit(RLIMIT_STACK, &savedLimit), 0);
        tib = &NtCurrentTeb()->Tib;
        savedTop = tib->StackBase;
        savedBottom = tib->StackLimit;
        tib->StackBase = reinterpret_cast<LPVOID>(top);
    }
    void TearDown() override {
        tib->StackBase = savedTop;
        tib->StackLimit = savedBottom;
        setrlimit(RLIMIT_STACK, &savedLimit);
        munmap(reinterpret_cast<void*>(low), 4096);
        munmap(reinterpret_cast<void*>(stackBottom), top - stackBottom);
    }
    void SetLimit(rlim_t bytes) {
        rlimit limit = savedLimit;
        limit.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_STACK, &limit), 0);
        tib->StackLimit = nullptr; // asked for at the first fault
    }

    ULONG_PTR low = 0, top = 0, stackBottom = 0;
    NT_TIB* tib = nullptr;
    LPVOID savedTop = nullptr, savedBottom = nullptr;
    rlimit savedLimit = {};
};

// The stack's own reach decides: below its top, above its top less the
// limit and the kernel's guard gap, with nothing mapped between; whatever
// the stack pointer holds.
TEST_F(StackOverflowTest, AMissingPageInTheStacksReachIsAnOverflow) {
    SetLimit(8 * MiB);
    const ULONG_PTR bottom = top - 8 * MiB - MiB;
    EXPECT_TRUE(IsStackOverflow(stackBottom - 4, EXCEPTION_WRITE_FAULT, true));
    EXPECT_TRUE(IsStackOverflow(stackBottom - 4, EXCEPTION_READ_FAULT, true));
    EXPECT_TRUE(IsStackOverflow(top - 8 * MiB + 16, EXCEPTION_WRITE_FAULT, true)); // at the limit
    EXPECT_TRUE(IsStackOverflow(bottom, EXCEPTION_WRITE_FAULT, true)); // a wide frame below it
    EXPECT_FALSE(IsStackOverflow(bottom - 1, EXCEPTION_WRITE_FAULT, true));
    EXPECT_EQ(tib->StackLimit, reinterpret_cast<LPVOID>(bottom));
    EXPECT_FALSE(IsStackOverflow(0, EXCEPTION_WRITE_FAULT, true));
    EXPECT_FALSE(IsStackOverflow(reinterpret_cast<ULONG_PTR>(&IsStackOverflow),
                                 EXCEPTION_WRITE_FAULT, true));      // code, wherever esp points
    EXPECT_FALSE(IsStackOverflow(top, EXCEPTION_WRITE_FAULT, true)); // above the top
    tib->StackBase = nullptr; // a thread whose stack is not known has no overflow
    EXPECT_FALSE(IsStackOverflow(stackBottom - 4, EXCEPTION_WRITE_FAULT, true));
}

// Only a read or write of a page that is not there is the stack failing to
// grow: a fetch (code run there), or a protection fault on a page that is
// there, is not.
TEST_F(StackOverflowTest, AFetchOrAProtectionFaultIsNoOverflow) {
    SetLimit(8 * MiB);
    EXPECT_FALSE(IsStackOverflow(stackBottom - 4, EXCEPTION_EXECUTE_FAULT, true));
    EXPECT_FALSE(IsStackOverflow(stackBottom + 4, EXCEPTION_EXECUTE_FAULT, false));
    EXPECT_FALSE(IsStackOverflow(stackBottom + 4, EXCEPTION_WRITE_FAULT, false));
}

// With no limit, or one deeper than the address space, the stack reaches
// down to the nearest mapping below it, and no further.
TEST_F(StackOverflowTest, WithoutABoundTheReachEndsAtTheNearestMapping) {
    for (rlim_t limit : {RLIM_INFINITY, rlim_t{0xFFFFF000}, rlim_t{3u << 30}}) {
        SCOPED_TRACE(limit);
        SetLimit(limit);
        EXPECT_TRUE(IsStackOverflow(stackBottom - 4, EXCEPTION_WRITE_FAULT, true));
        EXPECT_TRUE(IsStackOverflow(low + 4096 + 16, EXCEPTION_WRITE_FAULT, true));
        EXPECT_FALSE(IsStackOverflow(low - 16, EXCEPTION_WRITE_FAULT, true));
        EXPECT_FALSE(IsStackOverflow(4096, EXCEPTION_WRITE_FAULT, true));
        EXPECT_FALSE(IsStackOverflow(16, EXCEPTION_WRITE_FAULT, true)); // the null page
    }
}

} // namespace
