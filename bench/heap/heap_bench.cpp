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
// allocator holds for them.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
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

template <class A> void LiveBlocks(benchmark::State& state) {
    constexpr size_t Count = 10000;
    std::vector<UInt32> sizes = Sizes(Count, 16, 64, 5);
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
        for (void* p : blocks) {
            A::Release(p);
        }
    }
}

#define HEAP_BENCH(name)                                                                           \
    BENCHMARK(name<OwnHeap>);                                                                      \
    BENCHMARK(name<Malloc>)

HEAP_BENCH(StringsLifo);
HEAP_BENCH(StringsRandomOrder);
HEAP_BENCH(Join);
HEAP_BENCH(ResizeAlone);
HEAP_BENCH(ResizeInterleaved);
HEAP_BENCH(LiveBlocks);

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
