// RtlUnwind on the test thread's own chain.
#include "tests/platform/ntdll/handler_calls.h"

#include <signal.h>

namespace {

TEST_F(DispatchTest, UnwindCallsAndRemovesEveryRegistrationAboveTheTarget) {
    EXCEPTION_REGISTRATION_RECORD older, target, middle, newest;
    Push(&older, Search);
    Push(&target, Search);
    Push(&middle, Search);
    Push(&newest, Search);
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    RtlUnwind(&target, nullptr, &record, nullptr);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].registration, &newest);
    EXPECT_EQ(calls[1].registration, &middle);
    for (const Call& call : calls) {
        EXPECT_EQ(call.code, EXCEPTION_ACCESS_VIOLATION);
        EXPECT_EQ(call.flags, static_cast<DWORD>(EXCEPTION_UNWINDING));
    }
    EXPECT_EQ(Chain(), (std::vector{&target, &older}));
}

TEST_F(DispatchTest, UnwindWithoutTargetUnwindsEverything) {
    EXCEPTION_REGISTRATION_RECORD older, newest;
    Push(&older, Search);
    Push(&newest, Search);
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    RtlUnwind(nullptr, nullptr, &record, nullptr);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].registration, &older);
    for (const Call& call : calls) {
        EXPECT_EQ(call.code, EXCEPTION_ACCESS_VIOLATION);
        EXPECT_EQ(call.flags, static_cast<DWORD>(EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND));
    }
    EXPECT_EQ(Chain(), (std::vector<EXCEPTION_REGISTRATION_RECORD*>{}));
}

// The runtime always unwinds with the exception's record: without one the
// unwind is a bad parameter, and the process ends, unhandled, before any
// clean-up runs.
TEST_F(DispatchDeathTest, UnwindWithoutARecordEndsTheProcessFirst) {
    EXCEPTION_REGISTRATION_RECORD newest;
    Push(&newest, Announce);
    EXPECT_EXIT(RtlUnwind(nullptr, nullptr, nullptr, nullptr), ::testing::KilledBySignal(SIGABRT),
                "^$");
}

// Unwinding towards a registration that is not there would run the
// clean-ups of live frames: the process ends before any runs.
TEST_F(DispatchDeathTest, UnwindToAMissingTargetEndsTheProcessFirst) {
    EXCEPTION_REGISTRATION_RECORD missing, newest;
    Push(&newest, Announce);
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    EXPECT_EXIT(RtlUnwind(&missing, nullptr, &record, nullptr), ::testing::KilledBySignal(SIGSEGV),
                "^$");
}

} // namespace
