// The failure switch: planned failures, call counts, the probe report, and
// its absence from the product's library and programs.
#include "platform/testing/failure_switch.h"
#include "tests/helpers/encoder_run.h"
#include "tests/helpers/failure_plan.h"
#include "tests/helpers/files.h"
#include "tests/helpers/run_program.h"
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>

namespace {

// Checks planned failures of platform calls on two levels. The fixture's tests make plans inside
// the test process and call the platform directly. The later tests start the probe or the encoder
// as a child process, hand it the plan through its environment, and judge it by its status, its
// output and the file it leaves. Plans and counts are shared by the whole process, so the fixture
// resets them on both sides of a test. The closing tests list symbols with nm to see which
// binaries hold the switch.
class FailureSwitch : public testing::Test {
  protected:
    void SetUp() override { ResetFailureSwitch(); }
    void TearDown() override { ResetFailureSwitch(); }
};

TEST_F(FailureSwitch, TheKthCallFailsWithTheCodeAndOnlyThatOne) {
    HANDLE null = Open("/dev/null", GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(null, INVALID_HANDLE_VALUE);
    // Calls count from here: "a" is call 1 and passes, "b" is call 2 and fails, and "c" passes
    // because a plan fires for its one call and not for those after it.
    FailPlatformCall("WriteFile", 2, ERROR_DISK_FULL);
    EXPECT_EQ(Write(null, "a"), 1);
    // Starts at 7 so that the 0 expected below shows that the failing call itself cleared the
    // count.
    DWORD written = 7;
    EXPECT_EQ(WriteFile(null, "b", 1, &written, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(Write(null, "c"), 1);
    // The failed call counts like the others: a, b and c make 3.
    EXPECT_EQ(PlatformCallCount("WriteFile"), 3u);
    CloseHandle(null);
}

TEST_F(FailureSwitch, EachFunctionFailsWithItsOwnFailureValue) {
    struct Planned {
        const char* function;
        // A lambda without captures converts to this plain pointer. It makes the call and returns
        // true when the result was that function's own failure value.
        bool (*failed)();
    };
    const Planned cases[] = {
        {"CreateFileA",
         [] { return Open("/dev/null", GENERIC_READ, OPEN_EXISTING) == INVALID_HANDLE_VALUE; }},
        {"GetStdHandle", [] { return GetStdHandle(STD_ERROR_HANDLE) == INVALID_HANDLE_VALUE; }},
        {"GetFileType",
         [] { return GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_UNKNOWN; }},
        {"LocalAlloc", [] { return LocalAlloc(LMEM_FIXED, 8) == nullptr; }},
        {"GetModuleHandleA", [] { return GetModuleHandleA(nullptr) == nullptr; }},
        {"GetModuleFileNameA",
         [] {
             char path[261];
             return GetModuleFileNameA(nullptr, path, sizeof path) == 0;
         }},
    };
    for (const Planned& c : cases) {
        // The plan names one function, so in the GetFileType row the nested GetStdHandle call
        // still succeeds.
        FailPlatformCall(c.function, 1, 1234);
        // Cleared first, so that a 1234 read afterwards can only come from the failing call.
        SetLastError(0);
        EXPECT_TRUE(c.failed()) << c.function;
        EXPECT_EQ(GetLastError(), 1234u) << c.function;
    }
}

TEST_F(FailureSwitch, StarCountsEveryPlatformCallTogether) {
    HANDLE null = Open("/dev/null", GENERIC_WRITE, OPEN_EXISTING);
    // Forgets the CreateFileA call made by Open, which would otherwise make the total below 6
    // instead of 5.
    ResetFailureSwitch();
    FailPlatformCall("*", 3, ERROR_ACCESS_DENIED);
    EXPECT_NE(GetStdHandle(STD_ERROR_HANDLE), INVALID_HANDLE_VALUE);     // 1
    EXPECT_EQ(Write(null, "x"), 1);                                      // 2
    EXPECT_EQ(GetFileType(null), static_cast<DWORD>(FILE_TYPE_UNKNOWN)); // 3
    // Reading the error is a counted call as well, which is why the next GetFileType is the fifth
    // call and not the fourth.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));  // 4
    EXPECT_EQ(GetFileType(null), static_cast<DWORD>(FILE_TYPE_CHAR));    // 5
    EXPECT_EQ(PlatformCallCount("*"), 5u);
    EXPECT_EQ(PlatformCallCount("GetFileType"), 2u);
    EXPECT_EQ(PlatformCallCount("ReadFile"), 0u);
    CloseHandle(null);
}

TEST_F(FailureSwitch, PlansCountFromWhenTheyAreMade) {
    HANDLE null = Open("/dev/null", GENERIC_WRITE, OPEN_EXISTING);
    Write(null, "1");
    Write(null, "2");
    // Two writes are already counted. If the plan counted from the reset, its call 1 would be past
    // and the write of "3" would succeed.
    FailPlatformCall("WriteFile", 1, ERROR_GEN_FAILURE);
    EXPECT_EQ(Write(null, "3"), 0);
    EXPECT_EQ(Write(null, "4"), 1);
    CloseHandle(null);
}

TEST_F(FailureSwitch, ResetForgetsPlansAndCounts) {
    FailPlatformCall("LocalAlloc", 1, ERROR_NOT_ENOUGH_MEMORY);
    // Must drop the plan before its call comes: the LocalAlloc below is the very call that was
    // planned to fail.
    ResetFailureSwitch();
    HLOCAL block = LocalAlloc(LMEM_FIXED, 4);
    EXPECT_NE(block, nullptr);
    LocalFree(block);
    EXPECT_EQ(PlatformCallCount("LocalAlloc"), 1u);
}

TEST_F(FailureSwitch, AFaultIsARealAccessViolation) {
    // The block runs in a child process, so the fault does not end the test run. The _exit(0) is
    // reached only if no fault came, and a normal exit does not satisfy KilledBySignal.
    EXPECT_EXIT(
        {
            FaultPlatformCall("GetFileType", 1);
            GetFileType(nullptr);
            _exit(0);
        },
        testing::KilledBySignal(SIGSEGV), "");
}

// The action is added after the caller's own entries, such as a plan or ENCODER_PROBE. The probe
// gets no arguments and takes its orders from the environment alone.
ProgramRun RunProbe(const std::string& action, const std::vector<std::string>& environment) {
    ProgramOptions options = WithEnvironment(environment);
    options.environment.push_back("PROBE_ACTION=" + action);
    return RunProgram(PLATFORM_PROBE, {}, options);
}

TEST(FailureSwitchPlan, IsReadFromTheEnvironment) {
    // The action writes three lines. The second write fails with 112, its report is WriteFile call
    // 3, and "third" goes out as call 4.
    ProgramRun run = RunProbe("write-twice", {FailurePlan({FailEntry("WriteFile", 2, 112)})});
    EXPECT_EQ(run.output, "first\nthird\n");
    EXPECT_EQ(run.errors, "failed 112\n");
}

// The probe's report of a failure is itself a WriteFile call.
TEST(FailureSwitchPlan, TakesSeveralEntries) {
    // Calls: first (fails), its report, second, third (fails), its report.
    ProgramRun run = RunProbe("write-twice", {"ENCODER_FAIL=WriteFile:1:0x13,WriteFile:4:31"});
    EXPECT_EQ(run.output, "second\n");
    // 0x13 is hexadecimal for 19, so a code may be given in either base.
    EXPECT_EQ(run.errors, "failed 19\nfailed 31\n");
}

// A plan with a typo would otherwise run with no failure and pass as a
// test: the process ends before the program runs, with one line and status
// 120.
TEST(FailureSwitchPlan, APlanThatCannotBeReadEndsTheProcessBeforeItRuns) {
    // The plans cover a name in the wrong case, a missing field, a code given by name, a call
    // number that is no number, call 0 (calls count from 1), an empty code, trailing characters, a
    // code too large for 32 bits, and empty entries at the start, middle and end. One good entry
    // does not save a plan with a bad one.
    for (const char* plan : {"Writefile:1:112", "WriteFile:112", "WriteFile:1:ERROR_DISK_FULL",
                             "WriteFile:x:5", "WriteFile", "WriteFile:0:5", "ReadFile:1:",
                             "WriteFile:1:5,Nope:1:5", "WriteFile:1:5x", "WriteFile:1:99999999999",
                             "WriteFile:1:5,", ",WriteFile:1:5", "WriteFile:1:5,,WriteFile:2:5"}) {
        ProgramRun run = RunProbe("write-twice", {std::string("ENCODER_FAIL=") + plan});
        EXPECT_EQ(run.status, 120) << plan;
        EXPECT_EQ(run.output, "") << plan << ": the program ran";
        ASSERT_FALSE(run.errors.empty()) << plan;
        // The first newline must be the last character, so there is exactly one line. On an empty
        // string both sides would be the largest size_t and compare equal, which is why emptiness
        // is ruled out first.
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "one line: " << run.errors;
    }
}

// More entries than the switch can hold would have the last ones dropped
// unseen: the plan is refused as a whole.
TEST(FailureSwitchPlan, APlanOfMoreEntriesThanTheSwitchHoldsIsRefused) {
    // One WriteFile entry and 64 ReadFile entries make 65. The probe never gets to a thousandth
    // call, so an accepted plan would change nothing, and status 120 can only come from the
    // refusal.
    std::string plan = "ENCODER_FAIL=WriteFile:1000:5";
    for (int i = 0; i < 64; ++i) {
        plan += ",ReadFile:1000:5";
    }
    ProgramRun run = RunProbe("write-twice", {plan});
    EXPECT_EQ(run.status, 120);
    EXPECT_EQ(run.output, "") << "the program ran";
}

TEST(FailureSwitchPlan, TheTestBuildOfTheProgramRefusesAMistypedPlan) {
    EncoderRun encoder =
        RunEncoder(ENCODER_TESTING_PROGRAM, "out.txt", {"hello"},
                   WithEnvironment({FailurePlan({FailEntry("Writefile", 1, 112)})}));
    EXPECT_EQ(encoder.run.status, 120);
    // The message has to quote the entry that could not be read, so that the typo can be found.
    EXPECT_NE(encoder.run.errors.find("Writefile:1:112"), std::string::npos) << encoder.run.errors;
    EXPECT_FALSE(encoder.written) << "the program ran";
}

TEST(FailureSwitchPlan, StarCountsAcrossFunctions) {
    // Calls: GetStdHandle (errors), GetStdHandle (output), WriteFile...
    ProgramRun run = RunProbe("write-twice", {FailurePlan({FailEntry("*", 4, 5)})});
    // The first write is call 3 and the second is call 4, which fails. Reading the error and
    // reporting it are calls 5 and 6, so "third" passes as call 7.
    EXPECT_EQ(run.output, "first\nthird\n");
}

TEST(FailureSwitchPlan, AFaultEndsTheCallInAnAccessViolation) {
    // The first write is complete before the fault. The exact status is left open and only has to
    // differ from 0.
    ProgramRun run = RunProbe("write-twice", {FailurePlan({FaultEntry("WriteFile", 2)})});
    EXPECT_EQ(run.output, "first\n") << "nothing runs after the faulting call";
    EXPECT_NE(run.status, 0);
}

TEST(FailureSwitchPlan, TheProbeReportsCallsAndBlocksAtExit) {
    ProgramRun run = RunProbe("blocks", {"ENCODER_PROBE=1"});
    EXPECT_EQ(run.status, 0);
    // Three blocks are allocated and one is freed, which leaves 2. ExitProcess counts itself,
    // GetStdHandle is the probe's opening call, and WriteFile has no line because this action
    // never calls it.
    EXPECT_EQ(run.errors, "calls ExitProcess 1\n"
                          "calls GetStdHandle 1\n"
                          "calls LocalAlloc 3\n"
                          "calls LocalFree 1\n"
                          "local-blocks 2\n");
}

TEST(FailureSwitchPlan, NothingIsPrintedWithoutTheProbe) {
    // A variable that is merely set is not enough: 0, an empty value and a word all leave the
    // report off.
    for (const char* probe : {"ENCODER_PROBE=0", "ENCODER_PROBE=", "ENCODER_PROBE=yes"}) {
        EXPECT_EQ(RunProbe("blocks", {probe}).errors, "") << probe;
    }
}

TEST(FailureSwitchPlan, TheProductHasNoSwitch) {
    // If the program read the plan, its first platform call of any kind would fail. A written file
    // and no report show that both variables are ignored.
    EncoderRun encoder = RunEncoder(
        ENCODER_PROGRAM, "out.txt", {"hello"},
        WithEnvironment({FailurePlan({FailEntry("CreateFileA", 1, 5), FailEntry("*", 1, 5)}),
                         "ENCODER_PROBE=1"}));
    EXPECT_EQ(encoder.run.status, 0);
    EXPECT_EQ(encoder.run.errors, "");
    EXPECT_TRUE(encoder.written) << "the planned failure happened in the product";
}

// The defined symbols of an archive or a program, one per line.
std::string DefinedSymbols(const std::string& archive) {
    // The single quotes carry a path with spaces through the shell. -C turns mangled C++ names
    // into readable ones, which the searches below depend on.
    std::string command = "nm --defined-only -C '" + archive + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char chunk[4096];
    size_t n;
    // If popen or nm fails, the text stays empty and no error is raised, so callers have to check
    // for a symbol they know is there.
    while (pipe != nullptr && (n = fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        text.append(chunk, n);
    }
    if (pipe != nullptr) {
        pclose(pipe);
    }
    return text;
}

TEST(FailureSwitchPlan, OnlyTheTestingLibraryContainsTheSwitch) {
    std::string product = DefinedSymbols(PRODUCT_PLATFORM_LIBRARY);
    std::string testing = DefinedSymbols(TESTING_PLATFORM_LIBRARY);
    // Without this, an empty listing would satisfy the not-found expectations below.
    ASSERT_NE(product.find("WriteFile"), std::string::npos) << "nm read nothing";
    for (const char* name :
         {"FailureDue", "FailPlatformCall", "FaultPlatformCall", "ResetFailureSwitch",
          "PlatformCallCount", "LocalBlocksHeld", "WriteProbeReport"}) {
        EXPECT_EQ(product.find(name), std::string::npos) << name;
        EXPECT_NE(testing.find(name), std::string::npos) << name;
    }
}

// The entries only tests call are members of the product's archive that no
// program links, and the helpers only the switch uses are in the testing
// library alone: the programs hold what they reach.
TEST(FailureSwitchPlan, OnlyTheTestsReachTheTestOnlyEntries) {
    std::string product = DefinedSymbols(PRODUCT_PLATFORM_LIBRARY);
    std::string testing = DefinedSymbols(TESTING_PLATFORM_LIBRARY);
    ASSERT_NE(product.find("WriteFile"), std::string::npos) << "nm read nothing";
    for (const char* program : {ENCODER_PROGRAM, DECODE_PROGRAM}) {
        std::string shipped = DefinedSymbols(program);
        ASSERT_NE(shipped.find(" WriteFile"), std::string::npos) << program << ": nm read nothing";
        // nm puts a space before the name, so the leading space ties the match to the name's
        // start. The open parenthesis ends the two C++ names, which are listed with their
        // parameters.
        for (const char* name : {" RaiseException", " SetLastError", " UnregisterClassA",
                                 " EnvironmentValue(", " StartHostThreadBlock("}) {
            EXPECT_EQ(shipped.find(name), std::string::npos) << program << ": " << name;
        }
    }
    // These are defined in the archive, so their absence from the programs is the linker's doing.
    for (const char* name : {" RaiseException", " SetLastError", " UnregisterClassA"}) {
        EXPECT_NE(product.find(name), std::string::npos) << name;
    }
    for (const char* name : {" EnvironmentValue(", " StartHostThreadBlock("}) {
        EXPECT_EQ(product.find(name), std::string::npos) << name;
        EXPECT_NE(testing.find(name), std::string::npos) << name;
    }
}

} // namespace
