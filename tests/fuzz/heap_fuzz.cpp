// Fuzz target: any byte string as a sequence of allocate, release and resize
// of the block heap, driven through the tests' heap shadow (HeapShadow). Every
// live block keeps its contents, and after each step the heap's layout rules
// hold (InspectHeap walks every region and the free ring); once everything is
// released, every region has gone back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/program_state.h"
#include "heap/heap.h"
#include "platform/testing/failure_switch.h"
#include "tests/heap/heap_inspect.h"
#include "tests/heap/heap_shadow.h"

namespace {

void Check(const std::string& fault) {
    if (!fault.empty()) {
        std::fprintf(stderr, "heap invariant broken: %s\n", fault.c_str());
        std::abort();
    }
}

void CheckSound() {
    HeapView view = InspectHeap();
    for (const std::string& fault : view.faults) {
        std::fprintf(stderr, "heap layout: %s\n", fault.c_str());
    }
    Check(view.faults.empty() ? "" : "a layout rule of the heap");
}

// Reads the operations from the input, one byte of kind and then its
// operands; a short tail ends the sequence.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool Has(std::size_t n) const { return size - at >= n; }
    std::uint8_t Byte8() { return data[at++]; }
    // Mostly small sizes, as counted strings ask; sometimes medium ones and
    // ones past the large-block threshold.
    UInt32 Bytes() {
        std::uint8_t scale = Byte8();
        UInt32 low = Byte8() | static_cast<UInt32>(Byte8()) << 8;
        switch (scale % 8) {
        case 0:
            return 0;
        case 1:
        case 2:
        case 3:
            return low % 300;
        case 4:
        case 5:
            return low % 8000;
        case 6:
            return LargeThreshold - 64 + low % 128; // around the threshold
        default:
            return LargeThreshold + (low | static_cast<UInt32>(scale) << 16) % 70000;
        }
    }
};
static_assert(LargeThreshold + 70000 <= HeapShadow::LargestRequest);

constexpr std::size_t MaxLive = 64;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RuntimeStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const long blocksBefore = LocalBlocksHeld();
    HeapShadow shadow;
    Reader in{data, size};
    while (in.Has(5)) { // the longest operation: kind, index and size
        std::uint8_t kind = in.Byte8();
        std::size_t live = shadow.blocks().size();
        if (kind % 3 == 0 || live == 0) {
            if (live == MaxLive) {
                continue;
            }
            Check(shadow.Allocate(in.Bytes()));
        } else if (kind % 3 == 1) {
            shadow.Release(in.Byte8() % live);
        } else {
            std::size_t index = in.Byte8() % live;
            Check(shadow.Resize(index, in.Bytes()));
        }
        // A block that overlaps another, or that the heap's own words
        // reach into, shows here as changed contents.
        Check(shadow.CheckContents());
        CheckSound();
    }
    shadow.ReleaseAll();
    CheckSound();
    Check(LocalBlocksHeld() == blocksBefore ? ""
                                            : "regions not given back once every block is free");
    return 0;
}
