// RaiseException and the dispatcher, on the test thread's own chain.
#include "tests/platform/ntdll/handler_calls.h"

#include <signal.h>

#include <cstring>

namespace {

// Push places each record ahead of the earlier ones, so newest declines first, taker continues,
// and oldest is never asked: two calls for three records. The last check holds that a raise leaves
// the chain as it found it.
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
    EXPECT_EQ(Chain(), (std::vector{&newest, &taker, &oldest}));
}

TEST_F(DispatchTest, RaisedRecordKeepsOnlyWhatFits) {
    EXCEPTION_REGISTRATION_RECORD taker;
    Push(&taker, Continue);
    ULONG_PTR arguments[20];
    for (ULONG_PTR i = 0; i < 20; ++i) {
        // Each value is its index plus one, so the last slot kept must hold the maximum count
        // itself.
        arguments[i] = i + 1;
    }
    // The flags 0xF0 do not include EXCEPTION_NONCONTINUABLE (1), and none of them reaches the
    // record.
    RaiseException(0xE0000002, 0xF0, 20, arguments);
    EXPECT_EQ(lastRecord.NumberParameters, static_cast<DWORD>(EXCEPTION_MAXIMUM_PARAMETERS));
    EXPECT_EQ(lastRecord.ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS - 1],
              static_cast<ULONG_PTR>(EXCEPTION_MAXIMUM_PARAMETERS));
    EXPECT_EQ(lastRecord.ExceptionFlags, 0u);

    // Without an argument array the count of 3 is dropped to 0.
    RaiseException(0xE0000002, 0, 3, nullptr);
    EXPECT_EQ(lastRecord.NumberParameters, 0u);
}

// Nothing takes it: the process dies by the signal that stands for the code.
TEST_F(DispatchDeathTest, UnhandledExceptionEndsTheProcessBySignal) {
    // EXPECT_EXIT raises in a child process, whose recorded calls never reach the test, so the
    // handler's text on standard error is the evidence that it ran.
    EXCEPTION_REGISTRATION_RECORD passer;
    Push(&passer, Announce);
    EXPECT_EXIT(RaiseException(EXCEPTION_BREAKPOINT, 0, 0, nullptr),
                ::testing::KilledBySignal(SIGTRAP), "handler called");
    EXPECT_EXIT(RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr),
                ::testing::KilledBySignal(SIGSEGV), "handler called");
    EXPECT_EXIT(RaiseException(0xE0000003, 0, 0, nullptr), ::testing::KilledBySignal(SIGABRT),
                "handler called");
}

// The same answer lets RaiseException return when the flag is absent; with
// EXCEPTION_NONCONTINUABLE it ends in SIGABRT.
TEST_F(DispatchDeathTest, ContinuingWhatCannotContinueEndsTheProcess) {
    EXCEPTION_REGISTRATION_RECORD taker;
    Push(&taker, Continue);
    EXPECT_EXIT(RaiseException(0xE0000004, EXCEPTION_NONCONTINUABLE, 0, nullptr),
                ::testing::KilledBySignal(SIGABRT), "");
}

// A broken link ends the search there: nothing behind it is called.
TEST_F(DispatchDeathTest, BrokenLinkEndsTheSearch) {
    // One link is null, the other is non-null but not aligned for a record.
    for (ULONG_PTR broken : {ULONG_PTR{0}, ULONG_PTR{2}}) {
        EXCEPTION_REGISTRATION_RECORD below, newest;
        Push(&below, Continue);
        newest.Next = reinterpret_cast<EXCEPTION_REGISTRATION_RECORD*>(broken);
        newest.Handler = Announce;
        *RegistrationChainHead() = &newest;
        // Had the search reached below, its Continue would have let RaiseException return instead
        // of ending in SIGABRT. The anchored pattern allows exactly one announcement.
        EXPECT_EXIT(RaiseException(0xE0000005, 0, 0, nullptr), ::testing::KilledBySignal(SIGABRT),
                    "^handler called\n$");
    }
}

} // namespace
