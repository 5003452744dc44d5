// The fault frame, the protected regions and the mapping of exception codes,
// on the test thread's own chain.
#include <cstring>

#include "core/program_state.h"
#include "core/termination.h"
#include "faults/fault_handlers.h"
#include "faults/protected_region.h"
#include "tests/helpers/chain_fixture.h"

namespace {

// Declines whatever it is offered. The tests here never dispatch through it, so a registration
// using it matters only by its place in the chain.
EXCEPTION_DISPOSITION PassBy(EXCEPTION_RECORD*, void*, CONTEXT*, void*) {
    return ExceptionContinueSearch;
}

using FaultFrameTest = ChainTest;

TEST_F(FaultFrameTest, InstallLinksTheFrameAtTheHead) {
    EXCEPTION_REGISTRATION_RECORD older;
    Push(&older, PassBy);
    FaultFrame frame;
    InstallFaultFrame(&frame);
    // Chain() lists the newest registration first, so the frame comes before the older one.
    EXPECT_EQ(Chain(), (std::vector{&frame.registration, &older}));
    EXPECT_EQ(frame.registration.Handler, TopLevelFaultHandler);
    EXPECT_EQ(InstalledFaultFrame, &frame);
}

TEST_F(FaultFrameTest, RemovalFromTheHeadLeavesWhatWasBelow) {
    EXCEPTION_REGISTRATION_RECORD older;
    Push(&older, PassBy);
    FaultFrame frame;
    InstallFaultFrame(&frame);
    // The call names no frame: the one to remove is known from the installation, through
    // InstalledFaultFrame.
    RemoveFaultFrame();
    EXPECT_EQ(Chain(), (std::vector{&older}));
}

// After Terminate inside the body the regions above the frame stay linked.
TEST_F(FaultFrameTest, RemovalFromBehindOtherRegistrationsKeepsThem) {
    FaultFrame frame;
    InstallFaultFrame(&frame);
    EXCEPTION_REGISTRATION_RECORD body, counting;
    Push(&body, PassBy);
    Push(&counting, PassBy);
    // Before this call the chain runs counting, body, frame. The frame is the last link, so its
    // removal has to rewrite body.Next to the end mark, while the head stays at counting.
    RemoveFaultFrame();
    EXPECT_EQ(Chain(), (std::vector{&counting, &body}));
    EXPECT_EQ(body.Next, EXCEPTION_CHAIN_END);
}

// The frame is missing in two ways. First the chain is emptied and begun again with another
// registration while InstalledFaultFrame still points at the frame; then that pointer is null as
// well. The removal leaves the other registration linked both times.
TEST_F(FaultFrameTest, RemovalOfAFrameNotInTheChainChangesNothing) {
    FaultFrame frame;
    InstallFaultFrame(&frame);
    EXCEPTION_REGISTRATION_RECORD other;
    *RegistrationChainHead() = EXCEPTION_CHAIN_END;
    Push(&other, PassBy);
    RemoveFaultFrame();
    EXPECT_EQ(Chain(), (std::vector{&other}));

    InstalledFaultFrame = nullptr;
    RemoveFaultFrame();
    EXPECT_EQ(Chain(), (std::vector{&other}));
}

// Called as an unwind passes, the handler only lets it pass: the chain, the
// record and the program's state stay as they were, and the process goes on.
TEST_F(FaultFrameTest, HandlerCalledWhileUnwindingChangesNothing) {
    FaultFrame frame;
    InstallFaultFrame(&frame);
    EXCEPTION_REGISTRATION_RECORD above;
    Push(&above, PassBy);
    // The first two codes are ones MapOsFault gives a run-time error, 216 and 200; the language
    // code has none there. With three flag values each, that makes nine calls, and either unwind
    // flag alone is enough to make the handler pass.
    for (DWORD code : {EXCEPTION_ACCESS_VIOLATION, EXCEPTION_INT_DIVIDE_BY_ZERO,
                       static_cast<DWORD>(LanguageExceptionCode)}) {
        for (DWORD flags : {EXCEPTION_UNWINDING, EXCEPTION_EXIT_UNWIND,
                            EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND}) {
            SCOPED_TRACE(testing::Message() << std::hex << code << " flags " << flags);
            EXCEPTION_RECORD record = {};
            record.ExceptionCode = code;
            record.ExceptionFlags = flags;
            record.ExceptionAddress = reinterpret_cast<LPVOID>(0x1234);
            record.NumberParameters = 1;
            record.ExceptionInformation[0] = 0x5678;
            // A copy of the whole record, compared byte for byte after the call, so a change to a
            // field not set above would show too.
            EXCEPTION_RECORD before = record;
            Int32 status = ExitStatus;
            Address location = ErrorLocation;
            CONTEXT context = {};
            EXPECT_EQ(TopLevelFaultHandler(&record, &frame.registration, &context, nullptr),
                      ExceptionContinueSearch);
            EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
            EXPECT_EQ(Chain(), (std::vector{&above, &frame.registration}));
            EXPECT_EQ(ExitStatus, status);
            EXPECT_EQ(ErrorLocation, location);
        }
    }
}

// Each code of the table gives the run-time error of its row; every other
// code, the neighbours of the looked-up range included, gives none.
TEST(MapOsFaultTest, CodesGiveTheirRunTimeErrors) {
    struct Row {
        DWORD code;
        Int32 number; // 0: none
    };
    // The rows giving 0 sit close to codes that have an error: 0xC000008B is one below the array
    // bounds code and 0xC0000097 one above the privileged instruction code, the two ends of the
    // range. 0x0000008C and 0x4000008C share the low bits of 0xC000008C but not its severity, so a
    // lookup by the low bits alone would wrongly give them 201.
    const Row rows[] = {
        {EXCEPTION_ACCESS_VIOLATION, 216},
        {EXCEPTION_STACK_OVERFLOW, 202},
        {STATUS_CONTROL_C_EXIT, 217},
        {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, 201},
        {EXCEPTION_FLT_DENORMAL_OPERAND, 206},
        {EXCEPTION_FLT_DIVIDE_BY_ZERO, 200},
        {EXCEPTION_FLT_INEXACT_RESULT, 207},
        {EXCEPTION_FLT_INVALID_OPERATION, 207},
        {EXCEPTION_FLT_OVERFLOW, 205},
        {EXCEPTION_FLT_STACK_CHECK, 207},
        {EXCEPTION_FLT_UNDERFLOW, 206},
        {EXCEPTION_INT_DIVIDE_BY_ZERO, 200},
        {EXCEPTION_INT_OVERFLOW, 215},
        {EXCEPTION_PRIV_INSTRUCTION, 218},
        {0xC000008B, 0},
        {0xC0000097, 0},
        {0xC0000004, 0},
        {0xC0000006, 0},
        {0xC00000FC, 0},
        {0xC00000FE, 0},
        {0xC0000139, 0},
        {0xC000013B, 0},
        {0x0000008C, 0},
        {0x4000008C, 0},
        {0, 0},
        {0xFFFFFFFF, 0},
        {EXCEPTION_BREAKPOINT, 0},
        {EXCEPTION_SINGLE_STEP, 0},
        {EXCEPTION_ILLEGAL_INSTRUCTION, 0},
        {LanguageExceptionCode, 0},
    };
    for (const Row& row : rows) {
        // The mapping gives an internal kind, which RuntimeErrorNumber turns into the number
        // reported. Kind 0 means no mapping and is kept away from that second step, so a row's 0
        // stands for it directly.
        Int32 kind = MapOsFault(row.code);
        Int32 number = kind == 0 ? 0 : RuntimeErrorNumber(kind);
        EXPECT_EQ(number, row.number) << std::hex << row.code;
    }
}

// The region has to stay the first member: the clean-up receives only the region's address and
// casts it back to the whole structure.
struct CountedRegion {
    ProtectedRegion region;
    int cleanups = 0;
};

// Counts the calls instead of setting a flag, so a clean-up that ran twice would show as 2.
void CountCleanup(ProtectedRegion* region) {
    ++reinterpret_cast<CountedRegion*>(region)->cleanups;
}

using ProtectedRegionTest = ChainTest;

TEST_F(ProtectedRegionTest, LeavingUnlinksAndCleansUpOnce) {
    EXCEPTION_REGISTRATION_RECORD older;
    Push(&older, PassBy);
    CountedRegion region;
    EnterProtectedRegion(&region.region, CountCleanup);
    EXPECT_EQ(Chain(), (std::vector{&region.region.registration, &older}));
    // Entering only links the region; its clean-up waits until it is left or unwound.
    EXPECT_EQ(region.cleanups, 0);
    LeaveProtectedRegion(&region.region);
    EXPECT_EQ(Chain(), (std::vector{&older}));
    EXPECT_EQ(region.cleanups, 1);
}

// A registration left above the region belongs to a frame that is gone.
TEST_F(ProtectedRegionTest, LeavingDropsStaleRegistrationsAbove) {
    EXCEPTION_REGISTRATION_RECORD older, stale;
    Push(&older, PassBy);
    CountedRegion region;
    EnterProtectedRegion(&region.region, CountCleanup);
    Push(&stale, PassBy);
    // The chain is stale, region, older at this point. Leaving the region takes out stale along
    // with it, but only the region's own clean-up is counted.
    LeaveProtectedRegion(&region.region);
    EXPECT_EQ(Chain(), (std::vector{&older}));
    EXPECT_EQ(region.cleanups, 1);
}

// The clean-up does not depend on the region being linked: it still runs once when the chain holds
// only another registration, and that registration is not dropped in a search for the region.
TEST_F(ProtectedRegionTest, LeavingARegionNotInTheChainKeepsTheChain) {
    CountedRegion region;
    EnterProtectedRegion(&region.region, CountCleanup);
    *RegistrationChainHead() = EXCEPTION_CHAIN_END;
    EXCEPTION_REGISTRATION_RECORD other;
    Push(&other, PassBy);
    LeaveProtectedRegion(&region.region);
    EXPECT_EQ(Chain(), (std::vector{&other}));
    EXPECT_EQ(region.cleanups, 1);
}

// The search passes a region by; only an unwind runs its clean-up.
TEST_F(ProtectedRegionTest, HandlerCleansUpOnlyWhenUnwound) {
    // The second row shows that a flag other than the unwind ones does not trigger the clean-up,
    // and the last that both unwind flags together still run it only once.
    const struct {
        DWORD flags;
        int cleanups;
    } rows[] = {
        {0, 0},
        {EXCEPTION_NONCONTINUABLE, 0},
        {EXCEPTION_UNWINDING, 1},
        {EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND, 1},
    };
    for (const auto& row : rows) {
        // A new region for each row starts the count at 0. Its storage ends with the iteration, so
        // the chain is emptied at the end of the body; otherwise the head would point at a dead
        // object.
        CountedRegion region;
        EnterProtectedRegion(&region.region, CountCleanup);
        EXCEPTION_RECORD record = {};
        record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
        record.ExceptionFlags = row.flags;
        CONTEXT context = {};
        // The handler is the one EnterProtectedRegion stored, called directly with no real
        // exception. It answers with continue-search whether or not it cleaned up, so an unwind
        // would go on to the registrations below.
        EXPECT_EQ(region.region.registration.Handler(&record, &region.region, &context, nullptr),
                  ExceptionContinueSearch);
        EXPECT_EQ(region.cleanups, row.cleanups) << "flags " << row.flags;
        *RegistrationChainHead() = EXCEPTION_CHAIN_END;
    }
}

} // namespace
