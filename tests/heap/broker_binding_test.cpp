// Binding the active table in one module: the stubs, BindSharedHeap and the
// broker's window procedure.
#include "heap/broker.h"
#include "heap/heap.h"
#include "platform/testing/failure_switch.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The state of the table before anything is bound: whichever slot is called first runs a binding
// stub. Restart puts this back so that each test sees a first call again.
constexpr HeapEntryTable Stubs = {BindingAllocate, BindingRelease, BindingResize};

// Compared slot by slot, so a table bound only in part fails and the message names the slot.
void ExpectTable(const HeapEntryTable& actual, const HeapEntryTable& expected) {
    EXPECT_EQ(actual.allocate, expected.allocate);
    EXPECT_EQ(actual.release, expected.release);
    EXPECT_EQ(actual.resize, expected.resize);
}

// Each test starts as a module does after load: no broker class, an unbound
// table, an empty heap.
class BindingTest : public testing::Test {
  protected:
    void SetUp() override { Restart(); }
    void TearDown() override { Restart(); }

    // Runs before and after each test, so neither a class nor a bound table carries over. The
    // reset of the switch comes last because the tests expect exact call counts, and the
    // GetModuleHandleA call made here would otherwise be among them.
    static void Restart() {
        UnregisterClassA(BrokerClassName, GetModuleHandleA(nullptr));
        ActiveHeapTable = Stubs;
        HeapStartup();
        ResetFailureSwitch();
    }
};

TEST_F(BindingTest, FirstAllocationRegistersTheClassAndLaterOnesGoStraightToTheHeap) {
    void* first = ActiveHeapTable.allocate(10);
    ASSERT_NE(first, nullptr);
    // One lookup that finds nothing, then one registration. The same counts after the later calls
    // show that those no longer pass through a stub.
    EXPECT_EQ(PlatformCallCount("GetClassInfoA"), 1u);
    EXPECT_EQ(PlatformCallCount("RegisterClassA"), 1u);
    ExpectTable(ActiveHeapTable, OwnHeapTable);

    void* second = ActiveHeapTable.allocate(20);
    // The result replaces the old pointer because a resize may move the block.
    second = ActiveHeapTable.resize(second, 200);
    ActiveHeapTable.release(second);
    ActiveHeapTable.release(first);
    EXPECT_EQ(PlatformCallCount("GetClassInfoA"), 1u);
    EXPECT_EQ(PlatformCallCount("RegisterClassA"), 1u);
    EXPECT_EQ(PlatformCallCount("GetModuleHandleA"), 1u);
}

TEST_F(BindingTest, TheRegisteredRecordNamesOnlyTheProcedureTheModuleAndTheClass) {
    ActiveHeapTable.release(ActiveHeapTable.allocate(1));
    WNDCLASSA record;
    // Filled with a non-zero pattern first, so a field the lookup left unwritten cannot pass for
    // one that was registered as zero.
    std::memset(&record, 0xA5, sizeof record);
    // Looked up in another case: the registry ignores it, as Win32 does.
    ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "@_@_dmm1", &record));
    EXPECT_EQ(record.style, 0u);
    EXPECT_EQ(record.lpfnWndProc, HeapBrokerProc);
    EXPECT_EQ(record.cbClsExtra, 0);
    EXPECT_EQ(record.cbWndExtra, 0);
    EXPECT_EQ(record.hInstance, GetModuleHandleA(nullptr));
    EXPECT_EQ(record.hIcon, nullptr);
    EXPECT_EQ(record.hCursor, nullptr);
    EXPECT_EQ(record.hbrBackground, nullptr);
    EXPECT_EQ(record.lpszMenuName, nullptr);
}

// The block is the only one of its region, so releasing it gives the
// region back: the count of system blocks shows the release happened.
TEST_F(BindingTest, FirstCallThroughReleaseBindsThenReleases) {
    // Taken from the heap directly, which leaves the table unbound: the release below is then the
    // first call through it.
    void* block = HeapAllocate(100);
    long held = LocalBlocksHeld();
    ActiveHeapTable.release(block);
    ExpectTable(ActiveHeapTable, OwnHeapTable);
    EXPECT_EQ(PlatformCallCount("RegisterClassA"), 1u);
    EXPECT_EQ(LocalBlocksHeld(), held - 1);
}

TEST_F(BindingTest, FirstCallThroughResizeBindsThenResizes) {
    long before = LocalBlocksHeld();
    char* block = static_cast<char*>(HeapAllocate(100));
    // The bytes run from 1 to 100, none of them 0, so contents lost to zeroed memory would show.
    for (int i = 0; i < 100; ++i) {
        block[i] = static_cast<char>(i + 1);
    }
    // More than a region holds, so it cannot stay in place.
    char* moved = static_cast<char*>(ActiveHeapTable.resize(block, 70000));
    ExpectTable(ActiveHeapTable, OwnHeapTable);
    EXPECT_EQ(PlatformCallCount("RegisterClassA"), 1u);
    ASSERT_NE(moved, block);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(moved[i], static_cast<char>(i + 1)) << "byte " << i;
    }
    // The small block went with its region; the large one is all that is held.
    EXPECT_EQ(LocalBlocksHeld(), before + 1);
    ActiveHeapTable.release(moved);
    EXPECT_EQ(LocalBlocksHeld(), before);
}

TEST_F(BindingTest, FailedRegistrationStillBindsTheModulesOwnHeap) {
    FailPlatformCall("RegisterClassA", 1, ERROR_NOT_ENOUGH_MEMORY);
    void* block = ActiveHeapTable.allocate(10);
    ASSERT_NE(block, nullptr);
    ExpectTable(ActiveHeapTable, OwnHeapTable);
    ActiveHeapTable.release(block);
    WNDCLASSA record;
    // The lookup fails, so the registration really did not happen, and yet the table above was
    // bound to the module's own entries.
    EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), BrokerClassName, &record));
}

// A heap published by another module: its entries record what reaches them
// and where they return to.
struct Arrival {
    // The initial -1 equals no slot number, so it cannot be mistaken for a call that arrived.
    int entry = -1; // 0 allocate, 1 release, 2 resize
    void* block = nullptr;
    UInt32 bytes = 0;
    void* returnAddress = nullptr;
};
// Each entry overwrites the whole record, so a test that compares two calls must copy the first
// before making the second.
Arrival arrival;
// Two separate buffers, so the returned pointer tells an allocation from a resize. Neither belongs
// to a heap.
char foreignBlock[16];
char resizedBlock[16];

// Kept out of line because the return address at level 0 is that of the function the code ends up
// in; inlined, it would be the caller's own.
__attribute__((noinline)) void* HEAPCALL ForeignAllocate(UInt32 bytes) {
    arrival = {0, nullptr, bytes, __builtin_return_address(0)};
    return foreignBlock;
}
__attribute__((noinline)) void HEAPCALL ForeignRelease(void* block) {
    arrival = {1, block, 0, __builtin_return_address(0)};
}
__attribute__((noinline)) void* HEAPCALL ForeignResize(void* block, UInt32 bytes) {
    arrival = {2, block, bytes, __builtin_return_address(0)};
    return resizedBlock;
}
constexpr HeapEntryTable ForeignTable = {ForeignAllocate, ForeignRelease, ForeignResize};

// Answers WM_USER with the address of a table, as the module's own procedure does. The table has
// static storage, so the address stays valid after the call.
LRESULT CALLBACK ForeignBrokerProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_USER ? reinterpret_cast<LRESULT>(&ForeignTable) : 0;
}

// A failed assertion leaves only this helper; the calling test runs on with the failure recorded.
void RegisterForeignBroker(HINSTANCE instance, const char* name) {
    WNDCLASSA record{};
    record.lpfnWndProc = ForeignBrokerProc;
    record.hInstance = instance;
    record.lpszClassName = name;
    ASSERT_NE(RegisterClassA(&record), 0);
}

// One call site per slot, so that a call through a stub and a later direct
// call return to the same place.
__attribute__((noinline)) void* CallSlot(int slot, void* block, UInt32 bytes) {
    // Stays null for a release, which is what the test expects of slot 1.
    void* result = nullptr;
    switch (slot) {
    case 0:
        result = ActiveHeapTable.allocate(bytes);
        break;
    case 1:
        ActiveHeapTable.release(block);
        break;
    default:
        result = ActiveHeapTable.resize(block, bytes);
        break;
    }
    asm volatile("" ::: "memory"); // keeps the calls from becoming jumps
    return result;
}

class ForeignBindingTest : public BindingTest, public testing::WithParamInterface<int> {
  protected:
    void TearDown() override {
        // Done before the base class restarts, so its reset of the switch still comes last.
        UnregisterClassA("@_@_dmm1", GetModuleHandleA(nullptr));
        BindingTest::TearDown();
    }
};

TEST_P(ForeignBindingTest, StubPassesItsArgumentsOnAndTheEntryReturnsStraightToTheCaller) {
    int slot = GetParam();
    // Registered in another case than the broker's own name, so finding it also depends on a
    // lookup that ignores case.
    RegisterForeignBroker(GetModuleHandleA(nullptr), "@_@_dmm1");
    // The block passed in lies 4 bytes past the buffer that allocation returns, so an argument and
    // a result mixed up would differ. The four bytes of the size all differ too, so a cut or
    // swapped value shows.
    void* result = CallSlot(slot, foreignBlock + 4, 0x12345678);
    Arrival throughStub = arrival;

    ExpectTable(ActiveHeapTable, ForeignTable);         // all three slots at once
    EXPECT_EQ(PlatformCallCount("RegisterClassA"), 1u); // the test's own only
    EXPECT_EQ(throughStub.entry, slot);
    EXPECT_EQ(result, slot == 0 ? foreignBlock : slot == 2 ? resizedBlock : nullptr);
    EXPECT_EQ(throughStub.bytes, slot == 1 ? 0u : 0x12345678u);
    EXPECT_EQ(throughStub.block, slot == 0 ? nullptr : foreignBlock + 4);

    // The table is bound by now, so this call reaches the entry directly from the same call site.
    // Equal return addresses mean the stub jumped to the entry; had it called it, the first
    // address would lie inside the stub.
    CallSlot(slot, foreignBlock + 4, 0x12345678);
    EXPECT_EQ(arrival.entry, slot);
    EXPECT_EQ(throughStub.returnAddress, arrival.returnAddress);
}

std::string SlotName(const testing::TestParamInfo<int>& info) {
    static const char* const names[] = {"Allocate", "Release", "Resize"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(EachSlot, ForeignBindingTest, testing::Values(0, 1, 2), SlotName);

TEST_F(BindingTest, ClassOfTheSameNameUnderAnotherModuleIsNotTheBroker) {
    HINSTANCE other = reinterpret_cast<HINSTANCE>(0x10000);
    RegisterForeignBroker(other, BrokerClassName);
    void* block = ActiveHeapTable.allocate(10);
    ExpectTable(ActiveHeapTable, OwnHeapTable);
    ActiveHeapTable.release(block);
    // Restart removes the class only under this module's handle, so the one under the other handle
    // has to go here.
    UnregisterClassA(BrokerClassName, other);
}

TEST(HeapBrokerProcTest, UserMessageAnswersTheModulesOwnTable) {
    LRESULT answer = HeapBrokerProc(nullptr, WM_USER, 0, 0);
    // Compares addresses, not contents: the answer must be the table itself, not a copy.
    EXPECT_EQ(reinterpret_cast<const HeapEntryTable*>(answer), &OwnHeapTable);
}

TEST(HeapBrokerProcTest, EveryOtherMessageAnswersWhatDefWindowProcAnswers) {
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // Includes the numbers directly below and above WM_USER, so a range check in place of an exact
    // comparison would fail.
    const Message messages[] = {
        {0, 0, 0},           {WM_NCCREATE, 0, 0},          {WM_USER - 1, 1, 2},
        {WM_USER + 1, 0, 0}, {0xFFFFFFFF, 0xFFFFFFFF, -1},
    };
    HWND window = reinterpret_cast<HWND>(0x1000);
    for (const Message& m : messages) {
        LRESULT expected = DefWindowProcA(window, m.message, m.wParam, m.lParam);
        // Counted after the expected answer was fetched, since that call raises the count as well.
        // One more afterwards means the message was passed on once, not answered with a value that
        // happens to match.
        unsigned before = PlatformCallCount("DefWindowProcA");
        EXPECT_EQ(HeapBrokerProc(window, m.message, m.wParam, m.lParam), expected)
            << "message " << m.message;
        EXPECT_EQ(PlatformCallCount("DefWindowProcA"), before + 1) << "message " << m.message;
    }
}

} // namespace
