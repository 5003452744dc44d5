// The block heap against the host's malloc: the same workloads, in one binary.
//
//   cmake -S . -B build-bench -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i386.cmake -DENCODER_BENCH=ON
//   cmake --build build-bench --target heap_bench && build-bench/bench/heap/heap_bench
//
// The counted-string workloads allocate blocks of 9 to 300 bytes (a string's
// 8-byte header and terminator around 0 to 291 characters) and release them
// in LIFO or in random order. The join grows one text by repeated
// concatenation, each step a new block, as the encoder joins its words. The
// resize workloads grow blocks step by step and shrink them again. The
// memory workload holds 10,000 blocks of 16 to 64 bytes and counts what each
// allocator holds for them; it releases them in the order they were made, or
// scattered. The churn workloads keep a steady set of live blocks of 16 to
// 512 bytes and replace one at random at each step, many passes over it.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

#include "core/program_state.h"
#include "heap/heap.h"
#include "heap/heap_state.h"
#include "platform/memory.h"

namespace {

struct OwnHeap {
    static void* Allocate(UInt32 n) { return HeapAllocate(n); }
    static void Release(void* p) { HeapRelease(p); }
    static void* Resize(void* p, UInt32 n) { return HeapResize(p, n); }
};

struct Malloc {
    static void* Allocate(UInt32 n) { return n == 0 ? nullptr : std::malloc(n); }
    static void Release(void* p) { std::free(p); }
    static void* Resize(void* p, UInt32 n) { return std::realloc(p, n); }
};

std::vector<UInt32> Sizes(size_t count, UInt32 low, UInt32 high, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<UInt32> size(low, high);
    std::vector<UInt32> sizes(count);
    for (UInt32& s : sizes) {
        s = size(random);
    }
    return sizes;
}

constexpr size_t StringCount = 1000;

// A string's header is written when it is made.
void Touch(void* p) {
    std::memset(p, 1, 8);
    benchmark::DoNotOptimize(p);
}

template <class A> void StringsLifo(benchmark::State& state) {
    std::vector<UInt32> sizes = Sizes(StringCount, 9, 300, 1);
    std::vector<void*> blocks(StringCount);
    for (auto _ : state) {
        for (size_t i = 0; i < StringCount; ++i) {
            blocks[i] = A::Allocate(sizes[i]);
            Touch(blocks[i]);
        }
        for (size_t i = StringCount; i-- > 0;) {
            A::Release(blocks[i]);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * StringCount));
}

template <class A> void StringsRandomOrder(benchmark::State& state) {
    std::vector<UInt32> sizes = Sizes(StringCount, 9, 300, 2);
    std::vector<size_t> order(StringCount);
    for (size_t i = 0; i < StringCount; ++i) {
        order[i] = i;
    }
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    std::vector<void*> blocks(StringCount);
    for (auto _ : state) {
        for (size_t i = 0; i < StringCount; ++i) {
            blocks[i] = A::Allocate(sizes[i]);
            Touch(blocks[i]);
        }
        for (size_t i : order) {
            A::Release(blocks[i]);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * StringCount));
}

// The join of 300 words of 1 to 12 characters: for each word, its own
// temporary string, then a new text of the old text, a space and the word.
template <class A> void Join(benchmark::State& state) {
    std::vector<UInt32> lengths = Sizes(300, 1, 12, 4);
    char word[16];
    std::memset(word, 'w', sizeof word);
    for (auto _ : state) {
        char* text = nullptr;
        UInt32 length = 0;
        for (UInt32 n : lengths) {
            char* argument = static_cast<char*>(A::Allocate(8 + n + 1));
            std::memcpy(argument + 8, word, n);
            UInt32 joined = length + (text != nullptr) + n;
            char* next = static_cast<char*>(A::Allocate(8 + joined + 1));
            if (text != nullptr) {
                std::memcpy(next + 8, text + 8, length);
                next[8 + length] = ' ';
            }
            std::memcpy(next + 8 + joined - n, argument + 8, n);
            if (text != nullptr) {
                A::Release(text);
            }
            A::Release(argument);
            text = next;
            length = joined;
        }
        benchmark::DoNotOptimize(text);
        A::Release(text);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lengths.size()));
}

// One block grown by 48 bytes at a time to 16 KiB, then shrunk back.
template <class A> void ResizeAlone(benchmark::State& state) {
    int64_t steps = 0;
    for (auto _ : state) {
        void* p = A::Allocate(16);
        for (UInt32 n = 64; n < 16384; n += 48, ++steps) {
            p = A::Resize(p, n);
        }
        for (UInt32 n = 16384; n > 48; n -= 48, ++steps) {
            p = A::Resize(p, n);
        }
        benchmark::DoNotOptimize(p);
        A::Release(p);
    }
    state.SetItemsProcessed(steps);
}

// Two blocks grown and shrunk in turn, so that each is often in the other's
// way and has to move.
template <class A> void ResizeInterleaved(benchmark::State& state) {
    int64_t steps = 0;
    for (auto _ : state) {
        void* p = A::Allocate(16);
        void* q = A::Allocate(16);
        for (UInt32 n = 64; n < 16384; n += 48, steps += 2) {
            p = A::Resize(p, n);
            q = A::Resize(q, n + 24);
        }
        for (UInt32 n = 16384; n > 48; n -= 48, steps += 2) {
            p = A::Resize(p, n);
            q = A::Resize(q, n - 24);
        }
        benchmark::DoNotOptimize(p);
        A::Release(p);
        A::Release(q);
    }
    state.SetItemsProcessed(steps);
}

// What the heap asked of the system: its regions and large blocks.
size_t HeapSystemBytes() {
    size_t bytes = 0;
    for (Address r = RegionChain; r != 0; r = WordAt(r)) {
        bytes += LocalSize(reinterpret_cast<HLOCAL>(r));
    }
    return bytes;
}

// What the host's malloc holds in use, its own chunk overhead included.
size_t MallocBytes() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// 10,000 live blocks of 16 to 64 bytes, made and then released in the
// order they were made (Scattered false) or in a random one.
template <class A, bool Scattered> void LiveBlocks(benchmark::State& state) {
    constexpr size_t Count = 10000;
    std::vector<UInt32> sizes = Sizes(Count, 16, 64, 5);
    std::vector<size_t> order(Count);
    for (size_t i = 0; i < Count; ++i) {
        order[i] = i;
    }
    if (Scattered) {
        std::shuffle(order.begin(), order.end(), std::mt19937(6));
    }
    std::vector<void*> blocks(Count);
    size_t asked = 0;
    for (size_t s : sizes) {
        asked += s;
    }
    for (auto _ : state) {
        size_t before = MallocBytes();
        for (size_t i = 0; i < Count; ++i) {
            blocks[i] = A::Allocate(sizes[i]);
            Touch(blocks[i]);
        }
        // For the heap: its regions; for malloc: the chunks it holds.
        size_t held = std::is_same_v<A, OwnHeap> ? HeapSystemBytes() : MallocBytes() - before;
        state.counters["held_bytes"] = static_cast<double>(held);
        // What malloc holds for the same run: for the heap, whose regions the
        // platform maps from the kernel, nothing.
        state.counters["host_bytes"] = static_cast<double>(MallocBytes() - before);
        state.counters["asked_bytes"] = static_cast<double>(asked);
        for (size_t i : order) {
            A::Release(blocks[i]);
        }
    }
}

template <class A> void LiveBlocksInOrder(benchmark::State& state) {
    LiveBlocks<A, false>(state);
}
template <class A> void LiveBlocksScattered(benchmark::State& state) {
    LiveBlocks<A, true>(state);
}

// Steady churn: a live set of state.range(0) blocks of 16 to 512 bytes. Each
// step releases a live block picked at random and allocates one of a random
// size in its place; one iteration is one pass, as many steps as blocks. The
// plan of steps is drawn once, 16 passes long, and run round and round, so
// both allocators see the same sequence.
struct ChurnStep {
    UInt32 slot;
    UInt32 size;
};

constexpr size_t ChurnPlanPasses = 16;

std::vector<ChurnStep> ChurnPlan(size_t live) {
    std::mt19937 random(7);
    std::uniform_int_distribution<UInt32> slot(0, static_cast<UInt32>(live - 1));
    std::uniform_int_distribution<UInt32> size(16, 512);
    std::vector<ChurnStep> plan(live * ChurnPlanPasses);
    for (ChurnStep& step : plan) {
        step = {slot(random), size(random)};
    }
    return plan;
}

// The ring as the heap's design walks it, apart from the heap's own code:
// from SearchStart, the start's size first, then its successors up to the
// first whose size word is large enough; passing the start again means
// nothing fits. Counts the members whose size it compares.
struct RingWalk {
    Address chosen; // 0: nothing fits, a new region is made
    UInt32 visited;
};

RingWalk WalkRing(UInt32 bytes) {
    UInt32 size = BlockSizeFor(bytes);
    Address start = SearchStart;
    UInt32 visited = 1;
    if (HeaderOf(start) >= size) {
        return {start, visited};
    }
    for (Address member = NextOf(start); member != start; member = NextOf(member)) {
        ++visited;
        if (HeaderOf(member) >= size) {
            return {member, visited};
        }
    }
    return {0, visited};
}

// Before the timing, each allocator runs the plan's passes once; for the heap
// that run follows every allocation's walk of the ring, checks that the heap
// chose the block the walk found, and counts the members visited, the
// regions made and, at the end, the free blocks and the regions held.
template <class A>
void ChurnFirstPasses(benchmark::State& state, const std::vector<ChurnStep>& plan,
                      std::vector<void*>& blocks) {
    double visited = 0, longest = 0, regions = 0;
    for (const ChurnStep& step : plan) {
        A::Release(blocks[step.slot]);
        if constexpr (std::is_same_v<A, OwnHeap>) {
            RingWalk walk = WalkRing(step.size);
            blocks[step.slot] = A::Allocate(step.size);
            if (walk.chosen == 0) {
                ++regions;
                walk.chosen = RegionChain + RegionLinkSize;
            }
            if (BlockOf(blocks[step.slot]) != walk.chosen) {
                state.SkipWithError("the heap chose another block than the ring's walk");
                return;
            }
            visited += walk.visited;
            longest = std::max<double>(longest, walk.visited);
        } else {
            blocks[step.slot] = A::Allocate(step.size);
        }
        Touch(blocks[step.slot]);
    }
    if constexpr (std::is_same_v<A, OwnHeap>) {
        state.counters["visited_per_allocation"] = visited / static_cast<double>(plan.size());
        state.counters["longest_walk"] = longest;
        state.counters["regions_made"] = regions;
        UInt32 free = 0;
        for (Address m = FreeRing.next; m != RingSentinel(); m = NextOf(m)) {
            ++free;
        }
        state.counters["free_blocks"] = free;
        UInt32 held = 0;
        for (Address r = RegionChain; r != 0; r = WordAt(r)) {
            ++held;
        }
        state.counters["regions_held"] = held;
    }
}

template <class A> void Churn(benchmark::State& state) {
    size_t live = static_cast<size_t>(state.range(0));
    std::vector<UInt32> first = Sizes(live, 16, 512, 8);
    std::vector<ChurnStep> plan = ChurnPlan(live);
    std::vector<void*> blocks(live);
    for (size_t i = 0; i < live; ++i) {
        blocks[i] = A::Allocate(first[i]);
        Touch(blocks[i]);
    }
    ChurnFirstPasses<A>(state, plan, blocks);
    size_t pass = 0;
    for (auto _ : state) {
        const ChurnStep* step = &plan[(pass++ % ChurnPlanPasses) * live];
        for (size_t i = 0; i < live; ++i, ++step) {
            A::Release(blocks[step->slot]);
            blocks[step->slot] = A::Allocate(step->size);
            Touch(blocks[step->slot]);
        }
    }
    for (void* p : blocks) {
        A::Release(p);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * live));
}

#define HEAP_BENCH(name)                                                                           \
    BENCHMARK(name<OwnHeap>);                                                                      \
    BENCHMARK(name<Malloc>)

HEAP_BENCH(StringsLifo);
HEAP_BENCH(StringsRandomOrder);
HEAP_BENCH(Join);
HEAP_BENCH(ResizeAlone);
HEAP_BENCH(ResizeInterleaved);
HEAP_BENCH(LiveBlocksInOrder);
HEAP_BENCH(LiveBlocksScattered);

#define CHURN_BENCH(A) BENCHMARK(Churn<A>)->Arg(100)->Arg(1000)->Arg(5000)
CHURN_BENCH(OwnHeap);
CHURN_BENCH(Malloc);

// The x87 control word. The runtime's start-up loads its own, which makes an
// invalid operation fault; the benchmark library's statistics divide 0 by 0
// for an empty counter and count on the host's masked default. The heap
// does no floating-point work, so the host's word is loaded again at once.
unsigned short FpuControl() {
    unsigned short control;
    asm volatile("fnstcw %0" : "=m"(control));
    return control;
}

void LoadFpuControl(unsigned short control) {
    asm volatile("fnclex\n\tfldcw %0" : : "m"(control));
}

} // namespace

int main(int argc, char** argv) {
    unsigned short host = FpuControl();
    RuntimeStartup(); // the heap's ring and the records a report would use
    LoadFpuControl(host);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
