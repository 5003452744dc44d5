// Fuzz target: any byte string as a sequence of allocate, release and resize
// of the block heap. Every live block keeps its contents, and after each step
// the heap's layout rules hold (InspectHeap walks every region and the free
// ring); once everything is released, every region has gone back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/program_state.h"
#include "heap/heap.h"
#include "heap_inspect.h"
#include "platform/testing/failure_switch.h"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "heap invariant broken: %s\n", what);
        std::abort();
    }
}

void CheckSound() {
    HeapView view = InspectHeap();
    for (const std::string& fault : view.faults) {
        std::fprintf(stderr, "heap layout: %s\n", fault.c_str());
    }
    Check(view.faults.empty(), "a layout rule of the heap");
}

// Contents are a run of this pattern from a block's own offset, so filling
// and checking are one copy and one compare.
constexpr UInt32 LargestRequest = 0x10000 + 70000;
const std::vector<Byte>& Pattern() {
    static std::vector<Byte> pattern = [] {
        std::vector<Byte> bytes(LargestRequest + 256);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<Byte>(i * 7 + i / 251);
        }
        return bytes;
    }();
    return pattern;
}

struct Live {
    Byte* pointer;
    UInt32 bytes;
    Byte offset; // into the pattern
};

void Fill(const Live& block) {
    std::memcpy(block.pointer, Pattern().data() + block.offset, block.bytes);
}

bool Intact(const Live& block, UInt32 bytes) {
    return std::memcmp(block.pointer, Pattern().data() + block.offset, bytes) == 0;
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

constexpr std::size_t MaxLive = 64;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RuntimeStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const long blocksBefore = LocalBlocksHeld();
    std::vector<Live> live;
    Reader in{data, size};
    Byte offset = 0;
    while (in.Has(5)) { // the longest operation: kind, index and size
        std::uint8_t kind = in.Byte8();
        if (kind % 3 == 0 || live.empty()) {
            if (live.size() == MaxLive) {
                continue;
            }
            UInt32 bytes = in.Bytes();
            Byte* p = static_cast<Byte*>(HeapAllocate(bytes));
            if (bytes == 0) {
                Check(p == nullptr, "allocation of 0 bytes gives a block");
                continue;
            }
            Check(p != nullptr, "allocation gives null");
            live.push_back({p, bytes, offset});
            offset = static_cast<Byte>(offset + 89);
            Fill(live.back());
        } else if (kind % 3 == 1) {
            std::size_t index = in.Byte8() % live.size();
            HeapRelease(live[index].pointer);
            live.erase(live.begin() + static_cast<long>(index));
        } else {
            std::size_t index = in.Byte8() % live.size();
            Live& block = live[index];
            UInt32 bytes = in.Bytes();
            Byte* p = static_cast<Byte*>(HeapResize(block.pointer, bytes));
            UInt32 kept = bytes < block.bytes ? bytes : block.bytes;
            if (bytes == 0 && p == nullptr) {
                // A large block resized to nothing is released.
                live.erase(live.begin() + static_cast<long>(index));
                CheckSound();
                continue;
            }
            Check(p != nullptr, "resize gives null");
            block.pointer = p;
            Check(Intact(block, kept), "contents lost by resize");
            block.bytes = bytes;
            Fill(block);
        }
        // A block that overlaps another, or that the heap's own words
        // reach into, shows here as changed contents.
        for (const Live& other : live) {
            Check(Intact(other, other.bytes), "contents of a live block changed");
        }
        CheckSound();
    }
    for (const Live& block : live) {
        HeapRelease(block.pointer);
    }
    CheckSound();
    Check(LocalBlocksHeld() == blocksBefore, "regions not given back once every block is free");
    return 0;
}
