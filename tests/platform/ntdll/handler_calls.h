// The handlers of the dispatch and unwind tests: what each saw, in the order
// of the calls, on the test thread's own chain.
#pragma once

#include "platform/linux/internal/dispatch_exception.h"
#include "tests/helpers/chain_fixture.h"

#include <cstdio>
#include <vector>

// What each handler saw, in the order of the calls.
struct Call {
    void* registration;
    DWORD code;
    DWORD flags;
};
inline std::vector<Call> calls;
inline EXCEPTION_RECORD lastRecord;

inline EXCEPTION_DISPOSITION Record(EXCEPTION_RECORD* record, void* registration) {
    calls.push_back({registration, record->ExceptionCode, record->ExceptionFlags});
    lastRecord = *record;
    return ExceptionContinueSearch;
}

inline EXCEPTION_DISPOSITION Search(EXCEPTION_RECORD* record, void* registration, CONTEXT*, void*) {
    return Record(record, registration);
}

inline EXCEPTION_DISPOSITION Continue(EXCEPTION_RECORD* record, void* registration, CONTEXT*,
                                      void*) {
    Record(record, registration);
    return ExceptionContinueExecution;
}

// For the tests whose process ends: the call shows on standard error.
inline EXCEPTION_DISPOSITION Announce(EXCEPTION_RECORD*, void*, CONTEXT*, void*) {
    std::fputs("handler called\n", stderr);
    return ExceptionContinueSearch;
}

class DispatchTest : public ChainTest {
  protected:
    void SetUp() override {
        ChainTest::SetUp();
        calls.clear();
    }
};

using DispatchDeathTest = DispatchTest;
