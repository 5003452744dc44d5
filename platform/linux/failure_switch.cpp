// The failure switch of the test builds (see platform/testing/failure_switch.h).
#include "platform/testing/failure_switch.h"

#include "platform/errors.h"
#include "platform/linux/failure_point.h"
#include "platform/linux/host.h"
#include "platform/linux/memory_blocks.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

struct FunctionCalls {
    char name[48];
    unsigned calls;
};

// A plan fires at most once, when the count of its function, or of all calls for "*", equals at.
struct Plan {
    char function[48]; // "*": any function
    unsigned at;       // the call count at which it fires
    DWORD error;
    bool fault; // write through a null pointer instead of failing
    bool spent;
};

constexpr unsigned MaxFunctions = 128;
constexpr unsigned MaxPlans = 64;

FunctionCalls functions[MaxFunctions];
unsigned functionCount;
// Also counts calls of functions that found no room in the table, so it can exceed the sum of the
// entries.
unsigned allCalls;
Plan plans[MaxPlans];
unsigned planCount;
// Stays set through a reset, so the plans from the environment are loaded only once.
bool started;

FunctionCalls* Find(const char* function) {
    for (unsigned i = 0; i < functionCount; ++i) {
        if (strcmp(functions[i].name, function) == 0) {
            return &functions[i];
        }
    }
    return nullptr;
}

unsigned CallsOf(const char* function) {
    if (strcmp(function, "*") == 0) {
        return allCalls;
    }
    FunctionCalls* entry = Find(function);
    return entry != nullptr ? entry->calls : 0;
}

// Here k counts from now, not from the start: after three calls of a function, k = 2 gives at = 5,
// the second call from here. A full table, an empty or overlong name or a k of 0 drops the plan
// silently.
void AddPlan(const char* function, size_t nameLength, unsigned k, DWORD error, bool fault) {
    if (planCount == MaxPlans || nameLength == 0 || nameLength >= sizeof plans[0].function ||
        k == 0) {
        return;
    }
    Plan& plan = plans[planCount++];
    memcpy(plan.function, function, nameLength);
    plan.function[nameLength] = 0;
    plan.at = CallsOf(plan.function) + k;
    plan.error = error;
    plan.fault = fault;
    plan.spent = false;
}

// One entry "Function:k:code"; a malformed one is left out.
void ParseEntry(const char* entry, size_t length) {
    const char* end = entry + length;
    // The search stops at length, so a colon of the next entry is not taken for this one's.
    const char* colon = static_cast<const char*>(memchr(entry, ':', length));
    if (colon == nullptr) {
        return;
    }
    char number[32];
    size_t rest = static_cast<size_t>(end - colon - 1);
    if (rest >= sizeof number) {
        return;
    }
    // The entry may be followed by a comma and more entries. The copy gives the number and code an
    // end of their own, which strcmp and strtoul need.
    memcpy(number, colon + 1, rest);
    number[rest] = 0;
    char* after;
    unsigned long k = strtoul(number, &after, 10);
    if (after == number || *after != ':') {
        return;
    }
    const char* code = after + 1;
    if (strcmp(code, "fault") == 0) {
        AddPlan(entry, static_cast<size_t>(colon - entry), static_cast<unsigned>(k), 0, true);
        return;
    }
    char* codeEnd;
    // Base 0 takes decimal and hexadecimal alike: "ReadFile:2:0x20" plans error 32 for the second
    // ReadFile.
    unsigned long error = strtoul(code, &codeEnd, 0);
    if (codeEnd == code || *codeEnd != 0) {
        return;
    }
    AddPlan(entry, static_cast<size_t>(colon - entry), static_cast<unsigned>(k),
            static_cast<DWORD>(error), false);
}

// Reads ENCODER_FAIL once, at the first platform call (or switch use).
void Start() {
    if (started) {
        return;
    }
    started = true;
    const char* text = getenv("ENCODER_FAIL");
    while (text != nullptr && *text != 0) {
        const char* comma = strchr(text, ',');
        // The last entry has no comma and runs to the end of the text.
        size_t length = comma != nullptr ? static_cast<size_t>(comma - text) : strlen(text);
        ParseEntry(text, length);
        text = comma != nullptr ? comma + 1 : nullptr;
    }
}

// A real access violation inside the platform function. Both the pointer and
// the store are volatile: the compiler can neither see the null (and emit a
// trap instead) nor drop the store.
[[gnu::noinline]] void Fault() {
    volatile int* volatile target = nullptr;
    *target = 0;
}

} // namespace

// Counts one call and tells whether it must fail. On true the last error is already stored, and
// the caller only returns its failure value.
bool FailureDue(const char* function) {
    Start();
    ++allCalls;
    FunctionCalls* entry = Find(function);
    // With the table full or the name too long, entry stays null and only "*" plans can match this
    // call.
    if (entry == nullptr && functionCount < MaxFunctions &&
        strlen(function) < sizeof functions[0].name) {
        entry = &functions[functionCount++];
        strcpy(entry->name, function);
        entry->calls = 0;
    }
    unsigned calls = 0;
    if (entry != nullptr) {
        calls = ++entry->calls;
    }
    // The first matching plan ends the search. A second one due at the same count does not fire,
    // as that count has then gone by.
    for (unsigned i = 0; i < planCount; ++i) {
        Plan& plan = plans[i];
        bool any = strcmp(plan.function, "*") == 0;
        if (plan.spent ||
            (any ? allCalls != plan.at
                 : entry == nullptr || calls != plan.at || strcmp(plan.function, function) != 0)) {
            continue;
        }
        // Marked before Fault, which does not come back here if a handler unwinds past it.
        plan.spent = true;
        if (plan.fault) {
            Fault();
            StoreLastError(ERROR_NOACCESS); // if a handler resumed after the fault
            return true;
        }
        StoreLastError(plan.error);
        return true;
    }
    return false;
}

void WriteProbeReport(void) {
    const char* probe = getenv("ENCODER_PROBE");
    if (probe == nullptr || strcmp(probe, "1") != 0) {
        return;
    }
    // By name, so the report reads the same whatever the order of calls.
    FunctionCalls* sorted[MaxFunctions];
    for (unsigned i = 0; i < functionCount; ++i) {
        sorted[i] = &functions[i];
    }
    // qsort hands over pointers to the array's elements, which are pointers themselves, hence the
    // double indirection.
    qsort(sorted, functionCount, sizeof sorted[0], [](const void* a, const void* b) {
        return strcmp((*static_cast<FunctionCalls* const*>(a))->name,
                      (*static_cast<FunctionCalls* const*>(b))->name);
    });
    char line[96];
    // The one turn past the last function writes the local-blocks line.
    for (unsigned i = 0; i <= functionCount; ++i) {
        // The longest calls line is 6 + 47 + 1 + 10 + 1 = 65 characters, so it fits in line.
        int n =
            i < functionCount
                ? snprintf(line, sizeof line, "calls %s %u\n", sorted[i]->name, sorted[i]->calls)
                : snprintf(line, sizeof line, "local-blocks %ld\n", LocalBlockCount);
        if (n > 0) {
            ssize_t ignored = write(2, line, static_cast<size_t>(n));
            (void)ignored;
        }
    }
}

// A k of 1 fails the very next call.
void FailPlatformCall(const char* function, unsigned k, DWORD error) {
    Start();
    AddPlan(function, strlen(function), k, error, false);
}

void FaultPlatformCall(const char* function, unsigned k) {
    Start();
    AddPlan(function, strlen(function), k, 0, true);
}

// Start comes first so that plans from the environment are loaded and dropped here, not added by a
// later call. LocalBlockCount is left as it is.
void ResetFailureSwitch(void) {
    Start();
    planCount = 0;
    functionCount = 0;
    allCalls = 0;
}

unsigned PlatformCallCount(const char* function) {
    Start();
    return CallsOf(function);
}

long LocalBlocksHeld(void) {
    return LocalBlockCount;
}
