/*
 * Checks the heap by reading its words directly instead of calling its allocation functions.
 * InspectHeap lists the free ring, walks the blocks of each small region on the chain, and then
 * compares the free blocks found there with the ring's members. Broken rules are gathered as text,
 * so one pass can report several. HeapTest empties the heap around each test, and its Sound turns
 * the gathered texts into test failures.
 */
#include "tests/heap/heap_inspect.h"

#include <cstdio>
#include <set>

#include "platform/memory.h"
#include "platform/testing/failure_switch.h"

namespace {

std::string Hex(Address a) {
    char text[16];
    std::snprintf(text, sizeof text, "%08lX", a);
    return text;
}

// More members than this and the ring has a cycle that misses the sentinel.
constexpr size_t RingLimit = 1u << 20;

READS_HEAP_WORDS void WalkRing(HeapView& view) {
    if (FreeRing.size != 0) {
        view.faults.push_back("sentinel size " + std::to_string(FreeRing.size));
    }
    Address member = Sentinel();
    for (;;) {
        Address next = NextOf(member);
        // A member is listed and followed only once its back link agrees, so a stray link ends the
        // walk at its target.
        if (PreviousOf(next) != member) {
            view.faults.push_back("ring links disagree at " + Hex(next));
            return;
        }
        if (next == Sentinel()) {
            return;
        }
        view.ring.push_back(next);
        if (view.ring.size() > RingLimit) {
            view.faults.push_back("ring does not come back to the sentinel");
            return;
        }
        member = next;
    }
}

READS_HEAP_WORDS void WalkRegion(HeapView& view, RegionView& region) {
    Address at = region.region + 4;
    Address end = region.region + 4 + BlockArea;
    // The first block has no predecessor, so its bit 0 must be clear.
    bool previousFree = false;
    bool anyUsed = false;
    while (at < end) {
        UInt32 header = Word(at);
        BlockView b{at, header, header & SizeBits, (header & InUse) != 0};
        if (((header & PreviousFree) != 0) != previousFree) {
            view.faults.push_back("bit 0 wrong at " + Hex(at));
        }
        // The size is the only way to the next header, so a bad one ends the walk. Bit 0 is a
        // flag, which leaves bit 1 to betray a size that is no multiple of 4.
        if ((header & 2) != 0 || b.size < SmallestBlock || b.size > BlockArea ||
            b.size > end - at) {
            view.faults.push_back("bad size " + Hex(header) + " at " + Hex(at));
            return;
        }
        if (!b.used) {
            if (previousFree) {
                view.faults.push_back("free neighbours at " + Hex(at));
            }
            // The tag is the block's last word: a free block of 32 bytes at 0x1004 has it at
            // 0x1020.
            if (Word(at + b.size - 4) != header) {
                view.faults.push_back("tag differs from header at " + Hex(at));
            }
        }
        anyUsed = anyUsed || b.used;
        previousFree = !b.used;
        region.blocks.push_back(b);
        at += b.size;
    }
    // The marker reads as a block in use, so a release of the last block finds no free successor
    // to merge with.
    UInt32 marker = Word(end);
    if ((marker & InUse) == 0 || ((marker & PreviousFree) != 0) != previousFree) {
        view.faults.push_back("end marker " + Hex(marker) + " at " + Hex(end));
    }
    if (!anyUsed) {
        view.faults.push_back("region " + Hex(region.region) + " holds no block in use");
    }
}

} // namespace

READS_HEAP_WORDS HeapView InspectHeap() {
    HeapView view;
    WalkRing(view);
    std::set<Address> ring(view.ring.begin(), view.ring.end());
    if (SearchStart != Sentinel() && ring.count(SearchStart) == 0) {
        view.faults.push_back("SearchStart " + Hex(SearchStart) + " is not on the ring");
    }
    std::set<Address> free;
    for (Address r = RegionChain; r != 0; r = Word(r)) {
        RegionView region{
            r, Word(r + 4) == 0, static_cast<UInt32>(LocalSize(reinterpret_cast<HLOCAL>(r))), {}};
        if (!region.large) {
            if (region.systemBytes != RegionRequest + 4) {
                view.faults.push_back("region of " + std::to_string(region.systemBytes) + " bytes");
            }
            WalkRegion(view, region);
            for (const BlockView& b : region.blocks) {
                if (!b.used) {
                    free.insert(b.block);
                }
            }
        }
        view.regions.push_back(region);
        if (view.regions.size() > RingLimit) {
            view.faults.push_back("region chain has a cycle");
            break;
        }
    }
    // Addresses are compared, not counts, so the message can show equal numbers. A walk cut short
    // above can also cause this fault.
    if (free != ring) {
        view.faults.push_back("ring holds " + std::to_string(ring.size()) + " blocks, regions " +
                              std::to_string(free.size()) + " free blocks");
    }
    // The platform's count may include blocks held before the test, so only an excess of regions
    // is wrong here; Sound subtracts the baseline and asks for equality.
    if (static_cast<long>(view.regions.size()) > LocalBlocksHeld()) {
        view.faults.push_back("more regions on the chain than system blocks held");
    }
    return view;
}

void HeapTest::SetUp() {
    ResetFailureSwitch();
    HeapStartup();
    baseline_ = LocalBlocksHeld();
}

void HeapTest::TearDown() {
    while (RegionChain != 0) {
        Address r = RegionChain;
        // The link lies inside the region, so it is read before the region is freed.
        RegionChain = Word(r);
        LocalFree(reinterpret_cast<HLOCAL>(r));
    }
    // The ring and SearchStart may still point into the freed regions.
    HeapStartup();
}

long HeapTest::SystemBlocks() const {
    return LocalBlocksHeld() - baseline_;
}

HeapView HeapTest::Sound() {
    HeapView view = InspectHeap();
    for (const std::string& fault : view.faults) {
        ADD_FAILURE() << fault;
    }
    EXPECT_EQ(SystemBlocks(), static_cast<long>(view.regions.size()))
        << "system blocks held that are not on the region chain";
    return view;
}
