// A program of the runtime that runs the planted fault its first argument
// names, inside a protected region whose clean-up would say "cleanup", and
// ends with Terminate(0) when it survives. Where the runtime's undefined
// behaviour checks are built in, the fault ends the process at once.
#include "core/arguments.h"
#include "core/termination.h"
#include "faults/protected_region.h"
#include "platform/files.h"
#include "platform/process.h"
#include "tests/helpers/program_entry.h"

#include <string.h>

extern "C" {
Int32 PlantedShift(Int32 value, Int32 amount);
Int32 PlantedOverflow(Int32 value);
Int32 PlantedBounds(Int32 index);
UInt32 PlantedMisaligned(Address at);
Address PlantedPointerWrap(const Byte* base, UInt32 offset);
}

namespace {

volatile Int32 Sink;
volatile Int32 ShiftAmount = 32;
volatile Int32 Largest = 0x7FFFFFFF;
volatile Int32 PastTheEnd = 4;
volatile UInt32 Wrap = 0xF0000000u; // back past address 0
UInt32 Words[2];

void SayCleanup(ProtectedRegion*) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "cleanup\n", 8, &written, nullptr);
}

const struct Plant {
    const char* name;
    void (*run)();
} Plants[] = {
    {"shift", [] { Sink = PlantedShift(1, ShiftAmount); }},
    {"overflow", [] { Sink = PlantedOverflow(Largest); }},
    {"bounds", [] { Sink = PlantedBounds(PastTheEnd); }},
    {"misaligned",
     [] { Sink = static_cast<Int32>(PlantedMisaligned(reinterpret_cast<Address>(Words) + 1)); }},
    {"pointer_wrap",
     [] {
         Sink = static_cast<Int32>(PlantedPointerWrap(reinterpret_cast<const Byte*>(Words), Wrap));
     }},
};

// An unknown name ends the run at once, inside the region, so no clean-up
// is written.
void RunPlant(const char* name) {
    for (const Plant& plant : Plants) {
        if (strcmp(name, plant.name) == 0) {
            plant.run();
            return;
        }
    }
    Terminate(3);
}

Int32 TrapBody() {
    CountedString name = nullptr;
    ArgumentAt(1, &name);
    ProtectedRegion region;
    EnterProtectedRegion(&region, SayCleanup);
    RunPlant(name != nullptr ? name : "");
    LeaveProtectedRegion(&region);
    return 0;
}

} // namespace

void EncoderMain() {
    RunTestProgram(TrapBody);
}
