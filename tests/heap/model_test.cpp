// Long random sequences of allocate, release and resize, checked after each
// step against a shadow model of the live blocks: contents kept, no overlap,
// every layout rule of the heap (InspectHeap), and exactly the live blocks in
// the regions, so that every region without one has gone back.
#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "heap_inspect.h"

namespace {

constexpr UInt32 LargestRequest = 70000;

// A block's contents are a run of this pattern from the block's own offset,
// so a check is one memcmp.
std::vector<Byte> MakePattern() {
    std::vector<Byte> pattern(LargestRequest + 256);
    for (size_t i = 0; i < pattern.size(); ++i) {
        pattern[i] = static_cast<Byte>(i * 13 + i / 256);
    }
    return pattern;
}

const std::vector<Byte> Pattern = MakePattern();

struct Live {
    UInt32 bytes;
    UInt32 offset; // into Pattern
};

class HeapModel : public HeapTest, public ::testing::WithParamInterface<unsigned> {
  protected:
    std::mt19937 random_;
    std::map<Byte*, Live> live_;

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

    void Fill(Byte* p, UInt32 bytes) {
        Live l{bytes, Below(256)};
        std::memcpy(p, Pattern.data() + l.offset, bytes);
        live_[p] = l;
    }

    Byte* AnyLive() {
        auto it = live_.begin();
        std::advance(it, Below(static_cast<UInt32>(live_.size())));
        return it->first;
    }

    void Step() {
        UInt32 r = Below(100);
        // Keep between a few and about a hundred blocks alive.
        bool allocate = live_.empty() || (live_.size() < 100 && r < 45);
        if (allocate) {
            UInt32 bytes = RequestSize();
            Byte* p = static_cast<Byte*>(HeapAllocate(bytes));
            if (bytes == 0) {
                EXPECT_EQ(p, nullptr);
                return;
            }
            ASSERT_NE(p, nullptr);
            Fill(p, bytes);
        } else if (r < 75) {
            Byte* p = AnyLive();
            live_.erase(p);
            HeapRelease(p);
        } else {
            Byte* p = AnyLive();
            Live old = live_[p];
            UInt32 bytes = Below(2) == 0
                               ? RequestSize()
                               : std::max<Int32>(0, static_cast<Int32>(old.bytes) +
                                                        static_cast<Int32>(Below(129)) - 64);
            bool large = HeaderAt(p) == 0;
            live_.erase(p);
            Byte* q = static_cast<Byte*>(HeapResize(p, bytes));
            UInt32 kept = std::min(old.bytes, bytes);
            if (q == nullptr) {
                EXPECT_EQ(bytes, 0u);
                EXPECT_TRUE(large) << "only a large block resized to 0 goes";
                return;
            }
            EXPECT_EQ(std::memcmp(q, Pattern.data() + old.offset, kept), 0)
                << "resize from " << old.bytes << " to " << bytes << " lost contents";
            Fill(q, bytes);
        }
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
        ASSERT_EQ(room.size(), live_.size()) << "blocks in use that nobody holds, or lost";
        Byte* end = nullptr;
        for (const auto& [p, l] : live_) {
            auto it = room.find(p);
            ASSERT_NE(it, room.end()) << "a live block the heap does not hold";
            EXPECT_GE(it->second, l.bytes);
            EXPECT_GE(p, end) << "live blocks overlap";
            end = p + l.bytes;
            ASSERT_EQ(std::memcmp(p, Pattern.data() + l.offset, l.bytes), 0)
                << "contents of a live block changed";
        }
    }
};

TEST_P(HeapModel, RandomSequenceKeepsEveryRule) {
    random_.seed(GetParam());
    for (int step = 0; step < 4000; ++step) {
        Step();
        Check();
        if (HasFailure()) {
            FAIL() << "after step " << step << " of seed " << GetParam();
        }
    }
    while (!live_.empty()) {
        Byte* p = live_.begin()->first;
        live_.erase(live_.begin());
        HeapRelease(p);
    }
    EXPECT_EQ(SystemBlocks(), 0) << "every region goes back when its last block does";
    EXPECT_EQ(FreeRing.next, Sentinel());
}

INSTANTIATE_TEST_SUITE_P(Seeds, HeapModel, ::testing::Values(1u, 2u, 3u, 20240601u, 77777u));

} // namespace
