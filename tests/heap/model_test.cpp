// Long random sequences of allocate, release and resize, checked after each
// step against a shadow of the live blocks (HeapShadow): contents kept, no
// overlap, every layout rule of the heap (InspectHeap), and exactly the live
// blocks in the regions, so that every region without one has gone back.
#include <algorithm>
#include <map>
#include <random>
#include <string>

#include "tests/heap/heap_inspect.h"
#include "tests/heap/heap_shadow.h"

namespace {

constexpr UInt32 LargestRequest = 70000;
static_assert(LargestRequest <= HeapShadow::LargestRequest);

class HeapModel : public HeapTest, public ::testing::WithParamInterface<unsigned> {
  protected:
    std::mt19937 random_;
    HeapShadow shadow_;

    UInt32 Below(UInt32 n) { return std::uniform_int_distribution<UInt32>(0, n - 1)(random_); }

    // Mostly counted-string sizes, some medium, a few past the large threshold.
    UInt32 RequestSize() {
        UInt32 r = Below(100);
        if (r < 2) {
            return 0;
        }
        if (r < 70) {
            return 1 + Below(300);
        }
        if (r < 92) {
            return 301 + Below(4000);
        }
        if (r < 98) {
            return 4301 + Below(LargeThreshold - 4301);
        }
        return LargeThreshold + Below(LargestRequest - LargeThreshold + 1);
    }

    std::size_t AnyLive() { return Below(static_cast<UInt32>(shadow_.blocks().size())); }

    std::string Step() {
        UInt32 r = Below(100);
        std::size_t live = shadow_.blocks().size();
        // Keep between a few and about a hundred blocks alive.
        if (live == 0 || (live < 100 && r < 45)) {
            return shadow_.Allocate(RequestSize());
        }
        if (r < 75) {
            shadow_.Release(AnyLive());
            return "";
        }
        std::size_t index = AnyLive();
        UInt32 old = shadow_.blocks()[index].bytes;
        UInt32 bytes = Below(2) == 0
                           ? RequestSize()
                           : static_cast<UInt32>(std::max<Int32>(
                                 0, static_cast<Int32>(old) + static_cast<Int32>(Below(129)) - 64));
        return shadow_.Resize(index, bytes);
    }

    void Check() {
        HeapView view = Sound();
        std::map<Byte*, UInt32> room; // every block the heap holds in use
        for (const RegionView& region : view.regions) {
            if (region.large) {
                room[reinterpret_cast<Byte*>(region.region + 8)] = region.systemBytes - 8;
            }
            for (const BlockView& b : region.blocks) {
                if (b.used) {
                    room[reinterpret_cast<Byte*>(b.block + 4)] = b.size - 4;
                }
            }
        }
        std::map<Byte*, UInt32> live; // the shadow's blocks, in address order
        for (const ShadowBlock& block : shadow_.blocks()) {
            live[block.pointer] = block.bytes;
        }
        ASSERT_EQ(live.size(), shadow_.blocks().size()) << "two live blocks at one address";
        ASSERT_EQ(room.size(), live.size()) << "blocks in use that nobody holds, or lost";
        Byte* end = nullptr;
        for (const auto& [p, bytes] : live) {
            auto it = room.find(p);
            ASSERT_NE(it, room.end()) << "a live block the heap does not hold";
            EXPECT_GE(it->second, bytes);
            EXPECT_GE(p, end) << "live blocks overlap";
            end = p + bytes;
        }
        EXPECT_EQ(shadow_.CheckContents(), "");
    }
};

TEST_P(HeapModel, RandomSequenceKeepsEveryRule) {
    random_.seed(GetParam());
    for (int step = 0; step < 4000; ++step) {
        EXPECT_EQ(Step(), "");
        Check();
        if (HasFailure()) {
            FAIL() << "after step " << step << " of seed " << GetParam();
        }
    }
    shadow_.ReleaseAll();
    EXPECT_EQ(SystemBlocks(), 0) << "every region goes back when its last block does";
    EXPECT_EQ(FreeRing.next, Sentinel());
}

INSTANTIATE_TEST_SUITE_P(Seeds, HeapModel, ::testing::Values(1u, 2u, 3u, 20240601u, 77777u),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });

} // namespace
