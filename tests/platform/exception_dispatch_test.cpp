// The platform's side: RaiseException and the dispatcher, RtlUnwind, and the
// decoders that tell faults apart, on the test thread's own chain.
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "faults/chain_fixture.h"
#include "platform/linux/internal/exception_i386.h"
#include "platform/linux/internal/stack_overflow.h"
#include "platform/linux/internal/thread_block.h"
#include "platform/linux/ntdll/DispatchException.h"

namespace {

// What each handler saw, in the order of the calls.
struct Call {
    // The address of the registration whose handler ran, compared with the addresses of the test's
    // own locals.
    void* registration;
    DWORD code;
    // Copied during the call, so that later checks need not reach a record that may be gone by
    // then.
    DWORD flags;
};
// Handlers get no argument of the test's own, so they report through this global; SetUp empties it
// before each test.
std::vector<Call> calls;
// A full copy of the record the latest logging handler got. SetUp does not reset it, so it means
// something only after a handler has run in the same test.
EXCEPTION_RECORD lastRecord;

// The shared body of Search and Continue. Search passes the returned disposition on, while
// Continue drops it and gives its own.
EXCEPTION_DISPOSITION Record(EXCEPTION_RECORD* record, void* registration) {
    calls.push_back({registration, record->ExceptionCode, record->ExceptionFlags});
    lastRecord = *record;
    return ExceptionContinueSearch;
}

// Logs the call and declines, so the dispatcher goes on to the next older registration. The unwind
// tests use it just to log.
EXCEPTION_DISPOSITION Search(EXCEPTION_RECORD* record, void* registration, CONTEXT*, void*) {
    return Record(record, registration);
}

// Logs the call and accepts the exception, which lets RaiseException return to the test so that it
// can check the results.
EXCEPTION_DISPOSITION Continue(EXCEPTION_RECORD* record, void* registration, CONTEXT*, void*) {
    Record(record, registration);
    return ExceptionContinueExecution;
}

// For the tests whose process ends: the call shows on standard error.
EXCEPTION_DISPOSITION Announce(EXCEPTION_RECORD*, void*, CONTEXT*, void*) {
    std::fputs("handler called\n", stderr);
    return ExceptionContinueSearch;
}

// Adds an empty call log to the chain fixture. The base SetUp runs first; without the clear, the
// size checks would count calls of earlier tests.
class DispatchTest : public ChainTest {
  protected:
    void SetUp() override {
        ChainTest::SetUp();
        calls.clear();
    }
};

using DispatchDeathTest = DispatchTest;

// Pushing links each registration in front of the last, so newest is asked first. Exactly two
// calls show that oldest, behind the taker, is not asked.
TEST_F(DispatchTest, HandlersSeeTheExceptionNewestFirstUntilOneContinues) {
    EXCEPTION_REGISTRATION_RECORD oldest, taker, newest;
    Push(&oldest, Search);
    Push(&taker, Continue);
    Push(&newest, Search);
    const ULONG_PTR arguments[2] = {0x11, 0x22};
    RaiseException(0xE0000001, 0, 2, arguments);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].registration, &newest);
    EXPECT_EQ(calls[1].registration, &taker);
    EXPECT_EQ(lastRecord.ExceptionCode, 0xE0000001);
    EXPECT_EQ(lastRecord.ExceptionFlags, 0u);
    EXPECT_EQ(lastRecord.NumberParameters, 2u);
    EXPECT_EQ(lastRecord.ExceptionInformation[0], 0x11u);
    EXPECT_EQ(lastRecord.ExceptionInformation[1], 0x22u);
    EXPECT_NE(lastRecord.ExceptionAddress, nullptr);
    // Dispatching takes nothing off the chain, unlike unwinding: all three registrations are still
    // linked, newest first.
    EXPECT_EQ(Chain(), (std::vector{&newest, &taker, &oldest}));
}

// A record has room for 15 parameters, so 20 are cut to 15. As arguments[i] is i + 1, the last one
// kept, at index 14, must be 15.
TEST_F(DispatchTest, RaisedRecordKeepsOnlyWhatFits) {
    EXCEPTION_REGISTRATION_RECORD taker;
    Push(&taker, Continue);
    ULONG_PTR arguments[20];
    for (ULONG_PTR i = 0; i < 20; ++i) {
        arguments[i] = i + 1;
    }
    // The flags 0xF0 lack the noncontinuable bit, 1, the only one a caller may set, so the record
    // must show 0.
    RaiseException(0xE0000002, 0xF0, 20, arguments);
    EXPECT_EQ(lastRecord.NumberParameters, static_cast<DWORD>(EXCEPTION_MAXIMUM_PARAMETERS));
    EXPECT_EQ(lastRecord.ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS - 1],
              static_cast<ULONG_PTR>(EXCEPTION_MAXIMUM_PARAMETERS));
    EXPECT_EQ(lastRecord.ExceptionFlags, 0u);

    // A count without an array must become 0; keeping the 3 would have handlers trust parameters
    // that were never given.
    RaiseException(0xE0000002, 0, 3, nullptr);
    EXPECT_EQ(lastRecord.NumberParameters, 0u);
}

// Nothing takes it: the process dies by the signal that stands for the code.
TEST_F(DispatchDeathTest, UnhandledExceptionEndsTheProcessBySignal) {
    EXCEPTION_REGISTRATION_RECORD passer;
    Push(&passer, Announce);
    // EXPECT_EXIT runs its statement in a child process, so the test survives and each of the
    // three raises starts from the same chain.
    EXPECT_EXIT(RaiseException(EXCEPTION_BREAKPOINT, 0, 0, nullptr),
                ::testing::KilledBySignal(SIGTRAP), "handler called");
    EXPECT_EXIT(RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr),
                ::testing::KilledBySignal(SIGSEGV), "handler called");
    // A code of the program's own, with no matching fault signal, ends in SIGABRT.
    EXPECT_EXIT(RaiseException(0xE0000003, 0, 0, nullptr), ::testing::KilledBySignal(SIGABRT),
                "handler called");
}

// The handler's wish to continue cannot be granted for a noncontinuable exception, so
// RaiseException must not return. The empty pattern matches any error output: only the signal
// counts.
TEST_F(DispatchDeathTest, ContinuingWhatCannotContinueEndsTheProcess) {
    EXCEPTION_REGISTRATION_RECORD taker;
    Push(&taker, Continue);
    EXPECT_EXIT(RaiseException(0xE0000004, EXCEPTION_NONCONTINUABLE, 0, nullptr),
                ::testing::KilledBySignal(SIGABRT), "");
}

// A broken link ends the search there: nothing behind it is called.
TEST_F(DispatchDeathTest, BrokenLinkEndsTheSearch) {
    // A sound chain ends in -1, so null is a broken link as well; 2 is broken because it is not
    // aligned for a record.
    for (ULONG_PTR broken : {ULONG_PTR{0}, ULONG_PTR{2}}) {
        EXCEPTION_REGISTRATION_RECORD below, newest;
        // This handler would accept the exception. If the search reached it, the raise would
        // return and the child would not die by SIGABRT.
        Push(&below, Continue);
        // Linked by hand rather than through Push, so that Next holds the broken value.
        newest.Next = reinterpret_cast<EXCEPTION_REGISTRATION_RECORD*>(broken);
        newest.Handler = Announce;
        *RegistrationChainHead() = &newest;
        // The anchored pattern demands exactly one handler call and no other output.
        EXPECT_EXIT(RaiseException(0xE0000005, 0, 0, nullptr), ::testing::KilledBySignal(SIGABRT),
                    "^handler called\n$");
    }
}

TEST_F(DispatchTest, UnwindCallsAndRemovesEveryRegistrationAboveTheTarget) {
    EXCEPTION_REGISTRATION_RECORD older, target, middle, newest;
    Push(&older, Search);
    Push(&target, Search);
    Push(&middle, Search);
    Push(&newest, Search);
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    // The target's own handler is not called and the target stays as the new head; only middle and
    // newest, above it, go.
    RtlUnwind(&target, nullptr, &record, nullptr);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].registration, &newest);
    EXPECT_EQ(calls[1].registration, &middle);
    for (const Call& call : calls) {
        EXPECT_EQ(call.code, EXCEPTION_ACCESS_VIOLATION);
        // A given target means no exit unwind, so EXCEPTION_EXIT_UNWIND must be absent. The code
        // is the one from the caller's record.
        EXPECT_EQ(call.flags, static_cast<DWORD>(EXCEPTION_UNWINDING));
    }
    EXPECT_EQ(Chain(), (std::vector{&target, &older}));
}

TEST_F(DispatchTest, UnwindWithoutTargetOrRecordUnwindsEverything) {
    EXCEPTION_REGISTRATION_RECORD older, newest;
    Push(&older, Search);
    Push(&newest, Search);
    // A null target asks for an exit unwind, which adds the second flag. With a null record the
    // handlers still get one, with the code STATUS_UNWIND.
    RtlUnwind(nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].registration, &older);
    for (const Call& call : calls) {
        EXPECT_EQ(call.code, STATUS_UNWIND);
        EXPECT_EQ(call.flags, static_cast<DWORD>(EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND));
    }
    EXPECT_EQ(Chain(), (std::vector<EXCEPTION_REGISTRATION_RECORD*>{}));
}

// Unwinding towards a registration that is not there would run the
// clean-ups of live frames: the process ends before any runs.
TEST_F(DispatchDeathTest, UnwindToAMissingTargetEndsTheProcessFirst) {
    EXCEPTION_REGISTRATION_RECORD missing, newest;
    Push(&newest, Announce);
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    // Announce would print if it ran, so the empty output proves that the target was looked for
    // before any handler was called.
    EXPECT_EXIT(RtlUnwind(&missing, nullptr, &record, nullptr), ::testing::KilledBySignal(SIGSEGV),
                "^$");
}

// Instructions laid out in memory, decoded as at a fault there.
struct Code {
    // An x86 instruction has at most 15 bytes, so one always fits; bytes a row leaves out are
    // zero.
    unsigned char bytes[16];
};

// Only Eip is set and all other registers are zero, so a test fills in those its instruction uses.
// The cast relies on 32-bit addresses.
CONTEXT ContextAt(const void* code) {
    CONTEXT context = {};
    context.Eip = reinterpret_cast<DWORD>(code);
    return context;
}

// The opcode alone does not decide: bits 3 to 5 of the byte after it pick the instruction. After
// 0F 00, D8 has 3 there (ltr) and C0 has 0 (sldt). After 0F 01, 10 and D0 both have 2, but only
// the memory form is lgdt; the register form D0 is xgetbv.
TEST(PrivilegedInstructionTest, TellsPrivilegedFromOtherInstructions) {
    const struct {
        Code code;
        bool privileged;
    } rows[] = {
        {{{0xF4}}, true},              // hlt
        {{{0xFA}}, true},              // cli
        {{{0xFB}}, true},              // sti
        {{{0xE4, 0x60}}, true},        // in al, 0x60
        {{{0xEE}}, true},              // out dx, al
        {{{0x66, 0xEF}}, true},        // out dx, ax
        {{{0xF3, 0x6C}}, true},        // rep insb
        {{{0x0F, 0x20, 0xC0}}, true},  // mov eax, cr0
        {{{0x0F, 0x01, 0x10}}, true},  // lgdt [eax]
        {{{0x0F, 0x01, 0xF0}}, true},  // lmsw ax
        {{{0x0F, 0x00, 0xD8}}, true},  // ltr ax
        {{{0x0F, 0x30}}, true},        // wrmsr
        {{{0x90}}, false},             // nop
        {{{0x8B, 0x00}}, false},       // mov eax, [eax]
        {{{0xCD, 0x10}}, false},       // int 0x10
        {{{0x0F, 0x31}}, false},       // rdtsc
        {{{0x0F, 0x01, 0xD0}}, false}, // xgetbv
        {{{0x0F, 0x01, 0xF9}}, false}, // rdtscp
        {{{0x0F, 0x00, 0xC0}}, false}, // sldt eax
    };
    for (const auto& row : rows) {
        CONTEXT context = ContextAt(row.code.bytes);
        EXPECT_EQ(IsPrivilegedInstruction(&context), row.privileged)
            << std::hex << int{row.code.bytes[0]} << " " << int{row.code.bytes[1]};
    }
}

// The processor raises one divide error both for a zero divisor and for a quotient that does not
// fit, while Windows has a code for each. The decoder therefore finds the divisor's operand and
// reads its value.
TEST(DivideErrorTest, TheDivisorTellsZeroFromOverflow) {
    static DWORD zero = 0, five = 5;
    // Indexed by ecx * 4 from esi: ecx 1 reaches the 0 and ecx 2 the 9, so a decoder that drops
    // the index or its scale reads the wrong entry.
    static DWORD table[4] = {7, 0, 9, 0};
    DWORD zeroAddress = reinterpret_cast<DWORD>(&zero);
    DWORD fiveAddress = reinterpret_cast<DWORD>(&five);
    // Gives one byte of an address, lowest first, as x86 stores a displacement: for 0x08049000,
    // byte 1 is 0x90.
    auto little = [](DWORD value, int byte) {
        return static_cast<unsigned char>(value >> (8 * byte));
    };
    const struct {
        const char* what;
        Code code;
        // The values catch a wrong operand width: ebx 0x100 has bl 0 but bh 1, and ecx 0x10000 has
        // cx 0.
        DWORD eax, ebx, ecx, esi;
        bool zero;
    } rows[] = {
        {"idiv ecx, 0", {{0xF7, 0xF9}}, 0, 0, 0, 0, true},
        {"idiv ecx, -1", {{0xF7, 0xF9}}, 0, 0, 0xFFFFFFFF, 0, false},
        {"div bl, 0", {{0xF6, 0xF3}}, 0, 0x100, 0, 0, true},
        {"div bl, 1", {{0xF6, 0xF3}}, 0, 0x1, 0, 0, false},
        {"div bh, 0", {{0xF6, 0xF7}}, 0, 0xFF, 0, 0, true},
        {"div bh, 1", {{0xF6, 0xF7}}, 0, 0x100, 0, 0, false},
        {"div cx, 0", {{0x66, 0xF7, 0xF1}}, 0, 0, 0x10000, 0, true},
        {"div [eax], 0", {{0xF7, 0x30}}, zeroAddress, 0, 0, 0, true},
        {"div [eax], 5", {{0xF7, 0x30}}, fiveAddress, 0, 0, 0, false},
        {"div [eax-4], 0", {{0xF7, 0x70, 0xFC}}, zeroAddress + 4, 0, 0, 0, true},
        {"div [abs], 5",
         {{0xF7, 0x35, little(fiveAddress, 0), little(fiveAddress, 1), little(fiveAddress, 2),
           little(fiveAddress, 3)}},
         0,
         0,
         0,
         0,
         false},
        {"div [esi+ecx*4], 0", {{0xF7, 0x34, 0x8E}}, 0, 0, 1, reinterpret_cast<DWORD>(table), true},
        {"div [esi+ecx*4], 9",
         {{0xF7, 0x34, 0x8E}},
         0,
         0,
         2,
         reinterpret_cast<DWORD>(table),
         false},
        {"div byte [eax], 0", {{0xF6, 0x30}}, reinterpret_cast<DWORD>(&table[1]), 0, 0, 0, true},
        // What cannot be decoded counts as a division by zero.
        {"div fs:[eax]", {{0x64, 0xF7, 0x30}}, fiveAddress, 0, 0, 0, true},
        {"div [bx+si]", {{0x67, 0xF7, 0x30}}, fiveAddress, 0, 0, 0, true},
        {"not a division", {{0x0F, 0x0B}}, 0, 0, 0, 0, true},
    };
    for (const auto& row : rows) {
        CONTEXT context = ContextAt(row.code.bytes);
        context.Eax = row.eax;
        context.Ebx = row.ebx;
        context.Ecx = row.ecx;
        context.Esi = row.esi;
        // The rows with an fs or address-size prefix point eax at the 5, so a decoder that ignored
        // the prefix would answer false and fail here.
        EXPECT_EQ(IsDivisorZero(&context), row.zero) << row.what;
    }
}

// The decoders read the instruction directly, so they must not read past
// its end: each instruction here ends on the last byte before a page that
// cannot be read.
TEST(FaultingInstructionTest, NoByteIsReadPastTheInstruction) {
    // Two pages are mapped and the second is closed to reading, so one byte too many faults at
    // once.
    long page = sysconf(_SC_PAGESIZE);
    auto* area = static_cast<unsigned char*>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(area, MAP_FAILED);
    ASSERT_EQ(mprotect(area + page, page, PROT_NONE), 0);
    // Places the bytes so that the last one is at area + page - 1. Each call overwrites the end of
    // the same page, so a context must be checked before the next one is made.
    auto at = [&](std::initializer_list<unsigned char> bytes) {
        unsigned char* start = area + page - bytes.size();
        std::memcpy(start, bytes.begin(), bytes.size());
        return ContextAt(start);
    };
    CONTEXT hlt = at({0xF4});
    EXPECT_TRUE(IsPrivilegedInstruction(&hlt));
    CONTEXT prefixedOut = at({0x66, 0xEF});
    EXPECT_TRUE(IsPrivilegedInstruction(&prefixedOut));
    CONTEXT nop = at({0x90});
    EXPECT_FALSE(IsPrivilegedInstruction(&nop));
    CONTEXT wrmsr = at({0x0F, 0x30});
    EXPECT_TRUE(IsPrivilegedInstruction(&wrmsr));
    CONTEXT ltr = at({0x0F, 0x00, 0xD8});
    EXPECT_TRUE(IsPrivilegedInstruction(&ltr));
    CONTEXT divide = at({0xF7, 0xF1}); // div ecx
    divide.Ecx = 3;
    EXPECT_FALSE(IsDivisorZero(&divide));
    static DWORD zero = 0;
    DWORD address = reinterpret_cast<DWORD>(&zero);
    // The displacement takes the last four bytes before the closed page; the divisor itself is in
    // the static variable, which stays readable.
    CONTEXT absolute =
        at({0xF7, 0x35, static_cast<unsigned char>(address),
            static_cast<unsigned char>(address >> 8), static_cast<unsigned char>(address >> 16),
            static_cast<unsigned char>(address >> 24)}); // div [abs]
    EXPECT_TRUE(IsDivisorZero(&absolute));
    munmap(area, 2 * page);
}

// The stack's own range decides: below its top, above its top less the
// limit and the kernel's guard gap, whatever the stack pointer holds.
TEST(StackOverflowTest, AFaultInTheStacksReservedRangeIsAnOverflow) {
    // The test rewrites the current thread's own block, so both fields are saved here and put back
    // at the end.
    NT_TIB* tib = &NtCurrentTeb()->Tib;
    LPVOID savedTop = tib->StackBase;
    LPVOID savedLimit = tib->StackLimit;
    rlimit saved;
    getrlimit(RLIMIT_STACK, &saved);
    rlimit limit = saved;
    // Fixes the soft limit at 8 MiB so that the bounds below do not depend on the host's setting.
    limit.rlim_cur = 8u << 20;
    ASSERT_EQ(setrlimit(RLIMIT_STACK, &limit), 0);
    tib->StackBase = reinterpret_cast<LPVOID>(0xC0000000);
    tib->StackLimit = nullptr; // asked for at the first fault
    // 0xC0000000 less 8 MiB and less 1 MiB for the gap is 0xBF700000, the lowest address that
    // still counts.
    const ULONG_PTR bottom = 0xC0000000 - (8u << 20) - (1u << 20);
    EXPECT_TRUE(IsStackOverflow(0xBFFFFFFC));
    EXPECT_TRUE(IsStackOverflow(0xC0000000 - (8u << 20) + 16)); // at the limit
    EXPECT_TRUE(IsStackOverflow(bottom));                       // a wide frame below it
    EXPECT_FALSE(IsStackOverflow(bottom - 1));
    EXPECT_FALSE(IsStackOverflow(0));
    EXPECT_FALSE(IsStackOverflow(0x08049000)); // code, wherever esp points
    EXPECT_FALSE(IsStackOverflow(0xC0000000)); // above the top
    // The first query worked out the lower bound and stored it, gap included, in place of the
    // null.
    EXPECT_EQ(tib->StackLimit, reinterpret_cast<LPVOID>(bottom));
    tib->StackBase = nullptr; // a thread whose stack is not known has no overflow
    EXPECT_FALSE(IsStackOverflow(0xBFFFFFFC));
    tib->StackBase = savedTop;
    tib->StackLimit = savedLimit;
    setrlimit(RLIMIT_STACK, &saved);
}

} // namespace
