// Each thread's information block, at the offsets Windows gives it: the
// runtime finds its registration chain at offset 0 and the block's own
// address at 0x18, and the last error lives in it at 0x34. The programs'
// one thread reaches its block with no segment set up for it; a thread a
// test host starts reaches its own through fs, as on Windows.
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

unsigned ThreadSegment() {
    unsigned selector;
    asm volatile("movl %%fs, %0" : "=r"(selector));
    return selector & 0xFFFF;
}

DWORD WordAt(const TEB* block, unsigned offset) {
    return *reinterpret_cast<const DWORD*>(reinterpret_cast<const char*>(block) + offset);
}

TEST(ThreadBlock, TheFirstThreadsBlockHasTheWindowsOffsetsAndNoSegment) {
    TEB* block = NtCurrentTeb();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ThreadSegment(), 0u) << "no segment is set up for the first thread";
    EXPECT_EQ(block->Tib.Self, &block->Tib);
    EXPECT_EQ(WordAt(block, 0x18), reinterpret_cast<DWORD>(block));
    EXPECT_EQ(WordAt(block, 0), reinterpret_cast<DWORD>(EXCEPTION_CHAIN_END)) << "an empty chain";
    SetLastError(0x1234);
    EXPECT_EQ(WordAt(block, 0x34), 0x1234u) << "the last error is at offset 0x34";
    EXPECT_EQ(GetLastError(), 0x1234u);
}

TEST(ThreadBlock, AThreadOfTheHostGetsABlockOfItsOwnThroughFs) {
    SetLastError(7);
    TEB* mainBlock = NtCurrentTeb();
    TEB* threadBlock = nullptr;
    TEB* grandchildBlock = nullptr;
    DWORD seenInThread = 0;
    std::thread other([&] {
        StartHostThreadBlock();
        threadBlock = NtCurrentTeb();
        seenInThread = GetLastError();
        SetLastError(99);
        EXPECT_EQ(threadBlock->Tib.ExceptionList, EXCEPTION_CHAIN_END) << "an empty chain";
        EXPECT_EQ(ReadSegmentWord(0x18), reinterpret_cast<DWORD>(threadBlock));
        EXPECT_EQ(ReadSegmentWord(0), reinterpret_cast<DWORD>(EXCEPTION_CHAIN_END));
        EXPECT_EQ(ReadSegmentWord(0x34), 99u) << "the last error is at fs:[0x34]";
        StartHostThreadBlock(); // a second call changes nothing
        EXPECT_EQ(NtCurrentTeb(), threadBlock);
        // A thread it starts inherits its segment and gets a block of its own.
        std::thread inner([&] {
            StartHostThreadBlock();
            grandchildBlock = NtCurrentTeb();
        });
        inner.join();
        EXPECT_EQ(NtCurrentTeb(), threadBlock);
        EXPECT_EQ(GetLastError(), 99u);
    });
    other.join();
    EXPECT_NE(threadBlock, mainBlock);
    EXPECT_NE(grandchildBlock, threadBlock);
    EXPECT_NE(grandchildBlock, mainBlock);
    EXPECT_EQ(seenInThread, 0u);
    EXPECT_EQ(GetLastError(), 7u) << "the thread's error is its own";
    StartThreadBlock(); // the first thread keeps its block
    StartHostThreadBlock();
    EXPECT_EQ(NtCurrentTeb(), mainBlock);
}

} // namespace
