// Long random sequences of allocate, release and resize, checked after each
// step against a shadow of the live blocks (HeapShadow): contents kept, no
// overlap, every layout rule of the heap (InspectHeap), and exactly the live
// blocks in the regions, so that every region without one has gone back.
// And a churn checked against a model of the free ring (RingModel): every
// allocation takes the block next fit names, and the ring's order and the
// search's start are next fit's after every step.
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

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

// The ring kept beside the heap by the rules of next fit, from the blocks'
// own headers: a release links the block first unless its predecessor is
// free, takes a free successor out (the search moving on when it stood
// there) and hands a wholly free area back; an allocation walks from the
// start, takes the first member large enough or a new region first on the
// ring, and leaves the search at the split's rest or the taken block's
// successor. After every step the heap's ring and start must be the model's.
class RingModel {
  public:
    RingModel() : ring_{Sentinel()}, start_(Sentinel()) {}

    // The block an allocation of size must take; 0 for a new region.
    Address Choose(UInt32 size) const {
        std::size_t at = Position(start_);
        for (std::size_t n = 0; n < ring_.size(); ++n) {
            Address member = ring_[(at + n) % ring_.size()];
            if (member != Sentinel() && Word(member) >= size) {
                return member;
            }
        }
        return 0;
    }

    void Allocated(Address chosen, bool newRegion, UInt32 size, UInt32 whole) {
        if (newRegion) {
            ring_.insert(ring_.begin() + 1, chosen);
        }
        if (whole - size < SmallestBlock) {
            start_ = Successor(chosen);
            Erase(chosen);
        } else {
            ring_[Position(chosen)] = chosen + size;
            start_ = chosen + size;
        }
    }

    // Before the heap releases the block: its neighbours as its headers say.
    void Releasing(Address block) {
        UInt32 header = Word(block);
        UInt32 size = header & SizeBits & ~PreviousFree;
        Address merged = block;
        UInt32 total = size;
        if (header & PreviousFree) {
            merged = block - Word(block - 4);
            total += Word(block - 4);
        } else {
            ring_.insert(ring_.begin() + 1, block);
        }
        Address next = block + size;
        if ((Word(next) & InUse) == 0) {
            if (start_ == next) {
                start_ = Successor(next);
            }
            Erase(next);
            total += Word(next);
        }
        if (total == BlockArea) {
            start_ = Successor(merged);
            Erase(merged);
        }
    }

    // The heap's ring, from the sentinel round, and its start, against the model.
    std::string Compare() const {
        std::vector<Address> heap{Sentinel()};
        for (Address m = NextMember(Sentinel()); m != Sentinel() && heap.size() <= ring_.size();
             m = NextMember(m)) {
            heap.push_back(m);
        }
        if (heap != ring_) {
            return "the ring's order differs from next fit's";
        }
        return SearchStart == start_ ? "" : "the search starts elsewhere than next fit's";
    }

  private:
    std::size_t Position(Address member) const {
        return static_cast<std::size_t>(std::find(ring_.begin(), ring_.end(), member) -
                                        ring_.begin());
    }
    Address Successor(Address member) const { return ring_[(Position(member) + 1) % ring_.size()]; }
    void Erase(Address member) { ring_.erase(ring_.begin() + static_cast<long>(Position(member))); }

    std::vector<Address> ring_; // the sentinel first, then the members in next order
    Address start_;
};

using NextFitTest = HeapTest;

// A steady churn of blocks of 16 to 512 bytes over a few regions, then
// everything released in a scattered order, so that areas empty and go back.
TEST_F(NextFitTest, EveryStepKeepsTheRingOfNextFit) {
    std::mt19937 random(11);
    auto below = [&](UInt32 n) { return std::uniform_int_distribution<UInt32>(0, n - 1)(random); };
    RingModel model;
    std::vector<void*> live;
    auto allocate = [&](UInt32 bytes) {
        UInt32 size = BlockSizeFor(bytes);
        Address chosen = model.Choose(size);
        UInt32 whole = chosen == 0 ? BlockArea : Word(chosen);
        void* p = HeapAllocate(bytes);
        bool newRegion = chosen == 0;
        if (newRegion) {
            chosen = RegionChain + RegionLinkSize;
        }
        ASSERT_EQ(BlockAt(p), chosen) << "next fit takes another block";
        model.Allocated(chosen, newRegion, size, whole);
        live.push_back(p);
    };
    auto release = [&](std::size_t index) {
        model.Releasing(BlockAt(live[index]));
        HeapRelease(live[index]);
        live.erase(live.begin() + static_cast<long>(index));
    };
    for (int step = 0; step < 6000 && !HasFailure(); ++step) {
        if (live.size() < 400 && (live.size() < 300 || below(2) == 0)) {
            allocate(16 + below(497));
        } else {
            release(below(static_cast<UInt32>(live.size())));
        }
        ASSERT_EQ(model.Compare(), "") << "after step " << step;
    }
    while (!live.empty() && !HasFailure()) {
        release(below(static_cast<UInt32>(live.size())));
        ASSERT_EQ(model.Compare(), "") << live.size() << " blocks left";
    }
    EXPECT_EQ(SystemBlocks(), 0);
}
