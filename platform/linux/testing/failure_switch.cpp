// The failure switch of the test builds (see platform/testing/failure_switch.h).
#include "platform/testing/failure_switch.h"

#include "platform/errors.h"
#include "platform/linux/internal/last_error.h"
#include "platform/linux/internal/live_blocks.h"
#include "platform/linux/internal/text.h"
#include "platform/linux/kernel/files.h"
#include "platform/linux/kernel/process.h"
#include "platform/linux/kernel/signals.h"
#include "platform/linux/testing/environment_value.h"
#include "platform/linux/testing/failure_point.h"

namespace {

struct FunctionCalls {
    char name[48];
    unsigned calls;
};

struct Plan {
    char function[48]; // "*": any function
    unsigned at;       // the call count at which it fires
    DWORD error;
    bool fault;     // write through a null pointer instead of failing
    bool interrupt; // interrupt the process (SIGINT) and go on without failing
    bool spent;
};

constexpr unsigned MaxFunctions = 128;
constexpr unsigned MaxPlans = 64;

// The functions the link wraps (PLATFORM_WRAPPED_ENTRIES in CMakeLists.txt,
// given as one text of names, each followed by a space), and "*" for any of
// them: a plan naming anything else is a typo that would test nothing.
constexpr const char* WrappedFunctions = PLATFORM_WRAPPED_NAMES;

// Large tables: after the layer's small state (program_layout.ld).
[[gnu::section(".bss.table")]] FunctionCalls functions[MaxFunctions];
unsigned functionCount;
unsigned allCalls;
[[gnu::section(".bss.table")]] Plan plans[MaxPlans];
unsigned planCount;
bool started;

FunctionCalls* Find(const char* function) {
    for (unsigned i = 0; i < functionCount; ++i) {
        if (SameText(functions[i].name, function)) {
            return &functions[i];
        }
    }
    return nullptr;
}

unsigned CallsOf(const char* function) {
    if (SameText(function, "*")) {
        return allCalls;
    }
    FunctionCalls* entry = Find(function);
    return entry != nullptr ? entry->calls : 0;
}

// False, and nothing planned, when the switch holds no more plans or the
// plan could never fire.
bool AddPlan(const char* function, SIZE_T nameLength, unsigned k, DWORD error, bool fault,
             bool interrupt = false) {
    if (planCount == MaxPlans || nameLength == 0 || nameLength >= sizeof plans[0].function ||
        k == 0) {
        return false;
    }
    Plan& plan = plans[planCount++];
    CopyBlock(plan.function, function, nameLength);
    plan.function[nameLength] = 0;
    plan.at = CallsOf(plan.function) + k;
    plan.error = error;
    plan.fault = fault;
    plan.interrupt = interrupt;
    plan.spent = false;
    return true;
}

// Whether text[0, length) is word.
bool IsWord(const char* text, SIZE_T length, const char* word) {
    SIZE_T i = 0;
    for (; i < length; ++i) {
        if (word[i] != text[i]) { // also stops at word's end
            return false;
        }
    }
    return word[i] == 0;
}

bool IsKnownFunction(const char* name, SIZE_T length) {
    if (IsWord(name, length, "*")) {
        return true;
    }
    for (const char* known = WrappedFunctions; *known != 0;) {
        SIZE_T n = 0;
        while (known[n] != ' ') {
            ++n;
        }
        SIZE_T same = 0;
        while (same < n && same < length && known[same] == name[same]) {
            ++same;
        }
        if (same == n && n == length) {
            return true;
        }
        known += n + 1;
    }
    return false;
}

// A whole number from text[0, length): decimal, or hexadecimal after 0x.
// False when anything else is there or it does not fit in 32 bits.
bool ParseNumber(const char* text, SIZE_T length, unsigned long* value) {
    unsigned base = 10;
    if (length > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
        length -= 2;
    }
    if (length == 0) {
        return false;
    }
    unsigned long long result = 0;
    for (SIZE_T i = 0; i < length; ++i) {
        char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return false;
        }
        result = result * base + digit;
        if (result > 0xFFFFFFFFull) {
            return false;
        }
    }
    *value = static_cast<unsigned long>(result);
    return true;
}

// One entry "Function:k:code"; false when it does not parse, names a
// function the platform does not have, or finds the switch full.
bool ParseEntry(const char* entry, SIZE_T length) {
    SIZE_T first = 0;
    while (first < length && entry[first] != ':') {
        ++first;
    }
    SIZE_T second = first + 1;
    while (second < length && entry[second] != ':') {
        ++second;
    }
    if (second >= length || !IsKnownFunction(entry, first)) {
        return false;
    }
    unsigned long k;
    if (!ParseNumber(entry + first + 1, second - first - 1, &k) || k == 0) {
        return false;
    }
    const char* code = entry + second + 1;
    SIZE_T codeLength = length - second - 1;
    if (IsWord(code, codeLength, "fault")) {
        return AddPlan(entry, first, static_cast<unsigned>(k), 0, true);
    }
    if (IsWord(code, codeLength, "interrupt")) {
        return AddPlan(entry, first, static_cast<unsigned>(k), 0, false, true);
    }
    unsigned long error;
    return ParseNumber(code, codeLength, &error) &&
           AddPlan(entry, first, static_cast<unsigned>(k), static_cast<DWORD>(error), false);
}

void WriteError(const char* text, SIZE_T length) {
    kernel::Write(2, text, length);
}

// A plan that cannot be read ends the process before the program runs: a
// test with a mistyped plan would otherwise pass without testing anything.
[[noreturn]] void RefusePlan(const char* entry, SIZE_T length) {
    const char* before = "failure switch: ENCODER_FAIL entry \"";
    const char* after = "\" is not Function:k:code with a platform function, k from 1 and a "
                        "number, fault or interrupt for code\n";
    WriteError(before, TextLength(before));
    WriteError(entry, length);
    WriteError(after, TextLength(after));
    kernel::ExitGroup(FailurePlanRefused);
}

// Reads ENCODER_FAIL once, at the start of the process or at the first
// platform call (or switch use).
void Start() {
    if (started) {
        return;
    }
    started = true;
    const char* text = EnvironmentValue("ENCODER_FAIL");
    while (text != nullptr && *text != 0) {
        SIZE_T length = 0;
        while (text[length] != 0 && text[length] != ',') {
            ++length;
        }
        if (!ParseEntry(text, length)) {
            RefusePlan(text, length);
        }
        if (text[length] == ',' && text[length + 1] == 0) {
            RefusePlan(text + length, 1); // a trailing comma: an empty last entry
        }
        text = text[length] == ',' ? text + length + 1 : nullptr;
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

void StartFailureSwitch(void) {
    Start();
}

bool FailureDue(const char* function) {
    Start();
    ++allCalls;
    FunctionCalls* entry = Find(function);
    if (entry == nullptr && functionCount < MaxFunctions &&
        TextLength(function) < sizeof functions[0].name) {
        entry = &functions[functionCount++];
        CopyBlock(entry->name, function, TextLength(function) + 1);
        entry->calls = 0;
    }
    unsigned calls = 0;
    if (entry != nullptr) {
        calls = ++entry->calls;
    }
    for (unsigned i = 0; i < planCount; ++i) {
        Plan& plan = plans[i];
        bool any = SameText(plan.function, "*");
        if (plan.spent ||
            (any ? allCalls != plan.at
                 : entry == nullptr || calls != plan.at || !SameText(plan.function, function))) {
            continue;
        }
        plan.spent = true;
        if (plan.interrupt) {
            // Delivered as the call returns: inside the platform function.
            kernel::SignalThread(kernel::ProcessId(), kernel::ThreadId(), kernel::SignalInterrupt);
            continue;
        }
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

namespace {

bool NameBefore(const char* a, const char* b) {
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}

} // namespace

void WriteProbeReport(void) {
    const char* probe = EnvironmentValue("ENCODER_PROBE");
    if (probe == nullptr || !SameText(probe, "1")) {
        return;
    }
    // By name, so the report reads the same whatever the order of calls.
    FunctionCalls* sorted[MaxFunctions];
    for (unsigned i = 0; i < functionCount; ++i) {
        unsigned at = i;
        while (at > 0 && NameBefore(functions[i].name, sorted[at - 1]->name)) {
            sorted[at] = sorted[at - 1];
            --at;
        }
        sorted[at] = &functions[i];
    }
    char line[96];
    for (unsigned i = 0; i <= functionCount; ++i) {
        SIZE_T n = 0;
        auto add = [&](const char* text) {
            for (; *text != 0; ++text) {
                line[n++] = *text;
            }
        };
        if (i < functionCount) {
            add("calls ");
            add(sorted[i]->name);
            add(" ");
            n += DecimalDigits(sorted[i]->calls, line + n);
        } else {
            add("local-blocks ");
            n += DecimalDigits(static_cast<unsigned long>(LocalBlockCount), line + n);
        }
        add("\n");
        WriteError(line, n);
    }
}

void FailPlatformCall(const char* function, unsigned k, DWORD error) {
    Start();
    AddPlan(function, TextLength(function), k, error, false);
}

void FaultPlatformCall(const char* function, unsigned k) {
    Start();
    AddPlan(function, TextLength(function), k, 0, true);
}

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

SIZE_T LiveTableSlots(void) {
    return LiveTableCapacity();
}
