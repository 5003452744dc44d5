// Each thread's information block, reached through fs at the offsets
// Windows gives it: the runtime finds its registration chain at fs:[0] and
// the block's own address at fs:[0x18], and the last error lives in it.
#include "platform/linux/internal/thread_block.h"
#include "platform/linux/testing/host_thread_block.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

DWORD ReadSegmentWord(unsigned offset) {
    DWORD value;
    asm volatile("movl %%fs:(%1), %0" : "=r"(value) : "r"(offset));
    return value;
}

TEST(ThreadBlock, IsReachedThroughFsAtTheWindowsOffsets) {
    TEB* block = NtCurrentTeb();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Tib.Self, &block->Tib);
    EXPECT_EQ(ReadSegmentWord(0x18), reinterpret_cast<DWORD>(block));
    EXPECT_EQ(ReadSegmentWord(0), reinterpret_cast<DWORD>(block->Tib.ExceptionList));
    SetLastError(0x1234);
    EXPECT_EQ(ReadSegmentWord(0x34), 0x1234u) << "the last error is at offset 0x34";
    EXPECT_EQ(GetLastError(), 0x1234u);
}

TEST(ThreadBlock, AThreadOfTheHostGetsABlockOfItsOwn) {
    SetLastError(7);
    TEB* mainBlock = NtCurrentTeb();
    TEB* threadBlock = nullptr;
    DWORD seenInThread = 0;
    std::thread other([&] {
        StartHostThreadBlock();
        threadBlock = NtCurrentTeb();
        seenInThread = GetLastError();
        SetLastError(99);
        EXPECT_EQ(threadBlock->Tib.ExceptionList, EXCEPTION_CHAIN_END) << "an empty chain";
    });
    other.join();
    EXPECT_NE(threadBlock, mainBlock);
    EXPECT_EQ(seenInThread, 0u);
    EXPECT_EQ(GetLastError(), 7u) << "the thread's error is its own";
    StartThreadBlock(); // the first thread keeps its block
    StartHostThreadBlock();
    EXPECT_EQ(NtCurrentTeb(), mainBlock);
}

} // namespace
