// Two modules in one process: this test host and a shared object built from
// the same runtime sources, each with its own heap and broker, over the one
// platform of the process (the host's, which the shared object links to).
#include "heap/broker.h"
#include "heap/heap.h"
#include "heap/heap_state.h"
#include "platform/testing/failure_switch.h"
#include "platform/win32.h"
#include "strings/counted_string.h"
#include "tests/helpers/second_module.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

template <typename Function> Function* Entry(void* handle, const char* name) {
    return reinterpret_cast<Function*>(dlsym(handle, name));
}

struct Module {
    void* handle = nullptr;
    ModuleStartupFunction* startup = nullptr;
    ModuleActiveTableFunction* activeTable = nullptr;
    ModuleOwnTableFunction* ownTable = nullptr;
    ModuleBrokerProcFunction* brokerProc = nullptr;
    ModuleRegionChainFunction* regionChain = nullptr;
    ModuleMakeStringFunction* makeString = nullptr;
    ModuleReleaseStringFunction* releaseString = nullptr;
};

// RTLD_NOW: a platform function that the module needs and the host lacks
// shows here rather than in mid-test.
Module Load(const char* path) {
    Module module;
    module.handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module.handle == nullptr) {
        ADD_FAILURE() << dlerror();
        return module;
    }
    module.startup = Entry<ModuleStartupFunction>(module.handle, "ModuleStartup");
    module.activeTable = Entry<ModuleActiveTableFunction>(module.handle, "ModuleActiveTable");
    module.ownTable = Entry<ModuleOwnTableFunction>(module.handle, "ModuleOwnTable");
    module.brokerProc = Entry<ModuleBrokerProcFunction>(module.handle, "ModuleBrokerProc");
    module.regionChain = Entry<ModuleRegionChainFunction>(module.handle, "ModuleRegionChain");
    module.makeString = Entry<ModuleMakeStringFunction>(module.handle, "ModuleMakeString");
    module.releaseString = Entry<ModuleReleaseStringFunction>(module.handle, "ModuleReleaseString");
    module.startup();
    return module;
}

bool StillLoaded(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) {
        dlclose(handle);
    }
    return handle != nullptr;
}

void ExpectTable(const HeapEntryTable& actual, const HeapEntryTable& expected) {
    EXPECT_EQ(actual.allocate, expected.allocate);
    EXPECT_EQ(actual.release, expected.release);
    EXPECT_EQ(actual.resize, expected.resize);
}

void FillWith(char* block, int count, char seed) {
    for (int i = 0; i < count; ++i) {
        block[i] = static_cast<char>(seed + i);
    }
}

void ExpectFilled(const char* block, int count, char seed) {
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(block[i], static_cast<char>(seed + i)) << "byte " << i;
    }
}

// Both modules start unbound with empty heaps, and no broker class exists.
class TwoModulesTest : public testing::Test {
  protected:
    void SetUp() override {
        UnregisterClassA(BrokerClassName, GetModuleHandleA(nullptr));
        ActiveHeapTable = {BindingAllocate, BindingRelease, BindingResize};
        HeapStartup();
        ResetFailureSwitch();
        held_ = LocalBlocksHeld();
        module_ = Load(BROKER_MODULE);
        ASSERT_NE(module_.handle, nullptr);
    }
    void TearDown() override {
        UnregisterClassA(BrokerClassName, GetModuleHandleA(nullptr));
        ActiveHeapTable = {BindingAllocate, BindingRelease, BindingResize};
        if (module_.handle != nullptr) {
            dlclose(module_.handle);
        }
    }

    long held_ = 0;
    Module module_;
};

// Its platform calls go to the host's layer, the one registry of the
// process; its runtime stays its own.
TEST_F(TwoModulesTest, ModuleCarriesNoPlatformAndExportsNoRuntime) {
    for (const char* name : {"GetClassInfoA", "RegisterClassA", "GetModuleHandleA", "LocalAlloc",
                             "BindSharedHeap", "BindingAllocate", "ActiveHeapTable"}) {
        EXPECT_EQ(dlsym(module_.handle, name), nullptr) << name;
    }
}

enum class FirstBinder { Host, Module };

void PrintTo(FirstBinder first, std::ostream* out) {
    *out << (first == FirstBinder::Host ? "the host first" : "the module first");
}

class BindingOrderTest : public TwoModulesTest, public testing::WithParamInterface<FirstBinder> {};

TEST_P(BindingOrderTest, FirstModuleToBindServesBothAndBlocksCrossOver) {
    bool hostFirst = GetParam() == FirstBinder::Host;
    HeapEntryTable* hostTable = &ActiveHeapTable;
    HeapEntryTable* moduleTable = module_.activeTable();
    HeapEntryTable* first = hostFirst ? hostTable : moduleTable;
    HeapEntryTable* second = hostFirst ? moduleTable : hostTable;
    const HeapEntryTable& owner = hostFirst ? OwnHeapTable : *module_.ownTable();
    ASSERT_NE(&OwnHeapTable, module_.ownTable());

    char* a = static_cast<char*>(first->allocate(40));
    char* b = static_cast<char*>(second->allocate(40));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ExpectTable(*hostTable, owner);
    ExpectTable(*moduleTable, owner);
    EXPECT_EQ(PlatformCallCount("GetClassInfoA"), 2u);
    EXPECT_EQ(PlatformCallCount("RegisterClassA"), 1u);
    WNDCLASSA record;
    ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), BrokerClassName, &record));
    EXPECT_EQ(record.lpfnWndProc, hostFirst ? HeapBrokerProc : module_.brokerProc());

    // One heap in use: both blocks lie in the owner's one region; the other
    // module's heap never took a region.
    Address ownerChain = hostFirst ? RegionChain : module_.regionChain();
    Address otherChain = hostFirst ? module_.regionChain() : RegionChain;
    EXPECT_NE(ownerChain, 0u);
    EXPECT_EQ(otherChain, 0u);
    EXPECT_EQ(LocalBlocksHeld(), held_ + 1);

    // Each block resized and released by the module that did not allocate it.
    FillWith(a, 40, 'a');
    FillWith(b, 40, 'A');
    a = static_cast<char*>(second->resize(a, 3000)); // b follows it: a moves
    ExpectFilled(a, 40, 'a');
    b = static_cast<char*>(first->resize(b, 20));
    ExpectFilled(b, 20, 'A');
    second->release(a);
    first->release(b);
    EXPECT_EQ(LocalBlocksHeld(), held_);
    EXPECT_EQ(RegionChain, 0u);
    EXPECT_EQ(module_.regionChain(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EitherOrder, BindingOrderTest,
                         testing::Values(FirstBinder::Host, FirstBinder::Module),
                         [](const testing::TestParamInfo<FirstBinder>& info) {
                             return std::string(info.param == FirstBinder::Host ? "HostFirst"
                                                                                : "ModuleFirst");
                         });

TEST_F(TwoModulesTest, CountedStringMadeInOneModuleIsReleasedByTheOther) {
    CountedString text = module_.makeString("shared", 6);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text, 6), "shared");
    EXPECT_EQ(LocalBlocksHeld(), held_ + 1);
    StrRelease(&text);
    EXPECT_EQ(text, nullptr);
    // Back in the module's heap, which gave its region up.
    EXPECT_EQ(LocalBlocksHeld(), held_);
    EXPECT_EQ(RegionChain, 0u);
}

// What we decided: a module that registers the broker class stays loaded for
// the life of the process, so the heap that every other module is bound to
// never goes away under them. A copy of the module of its own, so that no
// earlier test in the process has loaded or pinned it.
TEST_F(TwoModulesTest, RegisteringModuleStaysLoadedAfterItsLastClose) {
    if (StillLoaded(BROKER_KEEPER)) {
        GTEST_SKIP() << "loaded and kept by an earlier run in this process";
    }
    Module keeper = Load(BROKER_KEEPER);
    ASSERT_NE(keeper.handle, nullptr);
    char* kept = static_cast<char*>(keeper.activeTable()->allocate(24));
    std::strcpy(kept, "from the module");
    HeapEntryTable owner = *keeper.ownTable();
    ASSERT_EQ(dlclose(keeper.handle), 0);
    EXPECT_TRUE(StillLoaded(BROKER_KEEPER));

    char* block = static_cast<char*>(ActiveHeapTable.allocate(100));
    ExpectTable(ActiveHeapTable, owner);
    EXPECT_STREQ(kept, "from the module");
    block = static_cast<char*>(ActiveHeapTable.resize(block, 5000));
    ActiveHeapTable.release(block);
    ActiveHeapTable.release(kept);
    EXPECT_EQ(LocalBlocksHeld(), held_);
}

// A module that only bound to another's heap can go: what it allocated lives
// in the registering module's heap and stays valid there.
TEST_F(TwoModulesTest, ModuleThatOnlyBoundUnloadsAndItsBlocksOutliveIt) {
    ActiveHeapTable.release(ActiveHeapTable.allocate(1)); // the host registers
    Module guest = Load(BROKER_GUEST);
    ASSERT_NE(guest.handle, nullptr);
    CountedString text = guest.makeString("outlives its module", 19);
    ASSERT_EQ(dlclose(guest.handle), 0);
    EXPECT_FALSE(StillLoaded(BROKER_GUEST));

    EXPECT_EQ(std::string(text, 19), "outlives its module");
    EXPECT_EQ(LocalBlocksHeld(), held_ + 1);
    StrRelease(&text);
    EXPECT_EQ(LocalBlocksHeld(), held_);
}

} // namespace
