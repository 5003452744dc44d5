// Every refusal of the heap ends the process with its status and one report
// line on standard output, naming the place in the caller of the heap
// operation whose check failed. Each case runs in a forked process whose
// standard output goes to a file.
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "core/program_state.h"
#include "core/termination.h"
#include "platform/errors.h"
#include "platform/testing/failure_switch.h"
#include "tests/heap/heap_inspect.h"
#include "tests/helpers/captured_output.h"
#include "tests/helpers/elf_symbols.h"
#include "tests/helpers/report_line.h"

namespace {

// The callers whose places a report must name. The empty asm after each call
// keeps it from becoming a jump, so the return address lies inside them.
__attribute__((noinline)) void ReleaseFrom(void* p) {
    HeapRelease(p);
    asm volatile("");
}

__attribute__((noinline)) void* AllocateFrom(UInt32 bytes) {
    void* p = HeapAllocate(bytes);
    asm volatile("");
    return p;
}

__attribute__((noinline)) void* ResizeFrom(void* p, UInt32 bytes) {
    void* q = HeapResize(p, bytes);
    asm volatile("");
    return q;
}

Address Of(const void* function) {
    return reinterpret_cast<Address>(function);
}

// The start of the function whose code holds an address, from the test
// binary's own symbol table; 0 when no function holds it.
Address FunctionStartHolding(Address location) {
    static const ProgramImage image = [] {
        ProgramImage loaded;
        LoadProgramImage("/proc/self/exe", &loaded);
        return loaded;
    }();
    const ProgramImage::Function* function =
        FunctionHolding(image, static_cast<uint32_t>(location));
    return function == nullptr ? 0 : function->start;
}

// Overwrites the end of a small block, where a free block keeps its tag.
void PlantTagAfter(void* p, UInt32 value) {
    PlantWord(BlockAt(p) + (HeaderAt(p) & SizeBits) - 4, value);
}

struct RefusalCase {
    const char* name;
    std::function<void()> steps;
    int status;
    const void* place; // the function the report's location must point into
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, EndsTheProgramWithItsReport) {
    const RefusalCase& c = GetParam();
    CapturedStdout captured;
    EXPECT_EXIT(
        {
            captured.Redirect();
            ResetFailureSwitch();
            RuntimeStartup();
            c.steps();
        },
        ::testing::ExitedWithCode(c.status), "");
    std::string report;
    ASSERT_TRUE(captured.Read(&report));
    ReportLine line;
    ASSERT_TRUE(ParseReportLine(report, &line)) << report;
    EXPECT_EQ(line.number, c.status);
    Address location = static_cast<Address>(line.offset + CodeSectionStart());
    EXPECT_EQ(FunctionStartHolding(location), Of(c.place)) << report;
    EXPECT_NE(location, Of(c.place)) << "a return address, past the call";
}

void PlanAllocationFailure() {
    FailPlatformCall("LocalAlloc", 1, ERROR_NOT_ENOUGH_MEMORY);
}

const void* const InRelease = reinterpret_cast<const void*>(&ReleaseFrom);
const void* const InAllocate = reinterpret_cast<const void*>(&AllocateFrom);
const void* const InResize = reinterpret_cast<const void*>(&ResizeFrom);
const void* const InHeapResize = reinterpret_cast<const void*>(&HeapResize);
const void* const InTryResize = reinterpret_cast<const void*>(&TryResizeInPlace);

RefusalCase Cases[] = {
    {"ReleaseOfNull", [] { ReleaseFrom(nullptr); }, 204, InRelease},
    {"ReleaseOfFour", [] { ReleaseFrom(reinterpret_cast<void*>(4)); }, 204, InRelease},
    // Read as a block's like any pointer, in every build: its words need not
    // be aligned. Here they read as a header that is neither 0 nor in use.
    {"ReleaseOfAPointerInsideABlock",
     [] {
         Byte* a = static_cast<Byte*>(HeapAllocate(20));
         std::memset(a, 0, 20);
         ReleaseFrom(a + 1);
     },
     204, InRelease},
    {"SecondReleaseOfALoneBlock",
     [] {
         HeapAllocate(20);
         void* b = HeapAllocate(20);
         HeapAllocate(20);
         HeapRelease(b);
         ReleaseFrom(b);
     },
     204, InRelease},
    {"SecondReleaseOfABlockMergedWithItsSuccessor",
     [] {
         HeapAllocate(20);
         void* b = HeapAllocate(20); // the region's free rest follows it
         HeapRelease(b);
         ReleaseFrom(b);
     },
     204, InRelease},
    {"SecondReleaseOfABlockMergedWithItsPredecessor",
     [] {
         void* a = HeapAllocate(20);
         void* b = HeapAllocate(20);
         HeapAllocate(20);
         HeapRelease(a);
         HeapRelease(b);
         ReleaseFrom(b);
     },
     204, InRelease},
    // Its header looks like a large block's region to a bit-31 test alone:
    // the region, with a block still in use, must not go back.
    {"SecondReleaseOfARegionsFirstBlock",
     [] {
         void* a = HeapAllocate(20);
         HeapAllocate(20);
         HeapRelease(a);
         ReleaseFrom(a);
     },
     204, InRelease},
    {"SizeAboveTheArea",
     [] {
         void* a = HeapAllocate(20);
         PlantWord(BlockAt(a), 0x8000FFFC);
         ReleaseFrom(a);
     },
     204, InRelease},
    {"WholeAreaSizeOutsideARegionsStart",
     [] {
         HeapAllocate(20);
         void* b = HeapAllocate(20);
         PlantWord(BlockAt(b), BlockArea | InUse);
         ReleaseFrom(b);
     },
     204, InRelease},
    {"LargeHeaderNotOnTheChain",
     [] {
         Byte* a = static_cast<Byte*>(HeapAllocate(100));
         PlantWord(reinterpret_cast<Address>(a) + 4, 0);
         ReleaseFrom(a + 8);
     },
     204, InRelease},
    {"PredecessorTagDiffersFromItsHeader",
     [] {
         void* a = HeapAllocate(20);
         void* b = HeapAllocate(20);
         HeapAllocate(20);
         HeapRelease(a);
         PlantTagAfter(a, 16);
         ReleaseFrom(b);
     },
     204, InRelease},
    {"PredecessorTagFarOutside",
     [] {
         void* a = HeapAllocate(20);
         void* b = HeapAllocate(20);
         HeapAllocate(20);
         HeapRelease(a);
         PlantTagAfter(a, 0x7FFFFF00);
         ReleaseFrom(b);
     },
     204, InRelease},
    {"PredecessorTagThatWrapsTheMergedSize",
     [] {
         void* a = HeapAllocate(20);
         void* b = HeapAllocate(20);
         HeapAllocate(20);
         HeapRelease(a);
         // b - tag is b + 8, where a matching header is planted.
         PlantTagAfter(a, 0xFFFFFFF8);
         PlantWord(BlockAt(b) + 8, 0xFFFFFFF8);
         ReleaseFrom(b);
     },
     204, InRelease},
    {"SuccessorTagDiffersFromItsHeader",
     [] {
         void* a = HeapAllocate(20);
         void* b = HeapAllocate(20);
         HeapAllocate(20);
         HeapRelease(b);
         PlantTagAfter(b, 20);
         ReleaseFrom(a);
     },
     204, InRelease},
    {"SuccessorSizeFarOutside",
     [] {
         void* a = HeapAllocate(20);
         void* b = HeapAllocate(20);
         HeapAllocate(20);
         HeapRelease(b);
         PlantWord(BlockAt(b), 0x7FFFFF00);
         ReleaseFrom(a);
     },
     204, InRelease},
    {"ResizeOfNull", [] { ResizeFrom(nullptr, 10); }, 204, InHeapResize},
    {"ResizeOfAReleasedBlock",
     [] {
         void* a = HeapAllocate(20);
         HeapAllocate(20);
         HeapRelease(a);
         ResizeFrom(a, 100);
     },
     204, InHeapResize},
    {"TailReleasedIntoACorruptSuccessor",
     [] {
         void* a = HeapAllocate(200);
         void* b = HeapAllocate(20);
         HeapAllocate(20);
         HeapRelease(b);
         PlantTagAfter(b, 20);
         ResizeFrom(a, 10);
     },
     204, InTryResize},
    {"GrowthIntoACorruptSuccessor",
     [] {
         void* a = HeapAllocate(20);
         void* b = HeapAllocate(200);
         HeapAllocate(20);
         HeapRelease(b);
         PlantTagAfter(b, 20);
         ResizeFrom(a, 100);
     },
     204, InHeapResize},
    {"FirstRegionRefused",
     [] {
         PlanAllocationFailure();
         AllocateFrom(1);
     },
     203, InAllocate},
    {"LaterRegionRefused",
     [] {
         AllocateFrom(32755);
         AllocateFrom(32755); // the rest of the region, taken whole
         PlanAllocationFailure();
         AllocateFrom(1);
     },
     203, InAllocate},
    {"LargeBlockRefused",
     [] {
         PlanAllocationFailure();
         AllocateFrom(50000);
     },
     203, InAllocate},
    {"LargestCountThatFitsIsStillTooMuch", [] { AllocateFrom(0xFFFFFFF7); }, 203, InAllocate},
    {"CountWrappingWithTheLink", [] { AllocateFrom(0xFFFFFFF8); }, 203, InAllocate},
    {"CountWrappingWithTheHeader", [] { AllocateFrom(0xFFFFFFFC); }, 203, InAllocate},
    {"LargestCount", [] { AllocateFrom(0xFFFFFFFF); }, 203, InAllocate},
    {"ResizeRefused",
     [] {
         void* a = HeapAllocate(20);
         HeapAllocate(20);
         PlanAllocationFailure();
         ResizeFrom(a, 70000);
     },
     203, InHeapResize},
    // Moving a large block copies as many bytes as the system says it holds:
    // without that size the block is refused before anything is copied, and
    // no bytes from beyond it reach the new block.
    {"ResizeOfALargeBlockTheSystemCannotSize",
     [] {
         void* a = HeapAllocate(40000);
         HeapAllocate(40000);
         FailPlatformCall("LocalSize", 1, ERROR_INVALID_HANDLE);
         ResizeFrom(a, 60000);
     },
     204, InResize},
    {"ResizeCountWrappingWhenRounded",
     [] {
         void* a = HeapAllocate(20);
         ResizeFrom(a, 0xFFFFFFFF);
     },
     203, InHeapResize},
    {"ResizeSmallestCountThatWrapsWhenRounded",
     [] {
         void* a = HeapAllocate(20);
         ResizeFrom(a, 0xFFFFFFF9);
     },
     203, InHeapResize},
    {"ResizeLargestCountThatRoundsWithoutWrapping",
     [] {
         void* a = HeapAllocate(20);
         ResizeFrom(a, 0xFFFFFFF8);
     },
     203, InHeapResize},
};

INSTANTIATE_TEST_SUITE_P(Heap, Refusal, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
