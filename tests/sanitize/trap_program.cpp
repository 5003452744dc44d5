// A program of the runtime that runs the planted fault its first argument
// names, inside a protected region whose clean-up would say "cleanup", and
// ends with Terminate(0) when it survives. Where the runtime's undefined
// behaviour checks are built in, the fault ends the process at once.
#include "core/arguments.h"
#include "core/program_state.h"
#include "core/termination.h"
#include "faults/fault_frame.h"
#include "faults/protected_region.h"
#include "platform/files.h"
#include "platform/process.h"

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

void RunPlant(const char* name) {
    if (strcmp(name, "shift") == 0) {
        Sink = PlantedShift(1, ShiftAmount);
    } else if (strcmp(name, "overflow") == 0) {
        Sink = PlantedOverflow(Largest);
    } else if (strcmp(name, "bounds") == 0) {
        Sink = PlantedBounds(PastTheEnd);
    } else if (strcmp(name, "misaligned") == 0) {
        Sink = static_cast<Int32>(PlantedMisaligned(reinterpret_cast<Address>(Words) + 1));
    } else if (strcmp(name, "pointer_wrap") == 0) {
        Sink = static_cast<Int32>(PlantedPointerWrap(reinterpret_cast<const Byte*>(Words), Wrap));
    } else {
        Terminate(3);
    }
}

} // namespace

void EncoderMain() {
    FaultFrame frame;
    InstallFaultFrame(&frame);
    RuntimeStartup();
    CountedString name = nullptr;
    ArgumentAt(1, &name);
    ProtectedRegion region;
    EnterProtectedRegion(&region, SayCleanup);
    RunPlant(name != nullptr ? name : "");
    LeaveProtectedRegion(&region);
    Terminate(0);
}
