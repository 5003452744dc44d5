// An interrupt at any instruction of the real encoder: each run is stopped
// at one instruction of the run a trace recorded (ptrace) and given SIGINT
// there, in a run of its own, as many at a time as there are cores. Inside
// the heap's operations and the start-up the interrupt waits until the step
// is done; every run ends with 217 and its whole report, or, once the
// ending has begun, with the status already set: never a heap error, an
// access violation or death by a signal. Before EncoderMain, with no fault
// frame, the process dies by the interrupt, as the host ends it.
//
// The normal suite runs every instruction of the start and of the heap's
// operations in a typical run; ENCODER_INTERRUPT_SWEEP=1 (the --interrupts
// pass of ./check, on in CI) runs every instruction of it and every k-th of
// a run of thousands of words.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/helpers/elf_symbols.h"
#include "tests/helpers/files.h"
#include "tests/helpers/report_line.h"
#include "tests/helpers/traced_program.h"

namespace {

bool LongPass() {
    const char* sweep = getenv("ENCODER_INTERRUPT_SWEEP");
    return sweep != nullptr && std::string(sweep) == "1";
}

// The outcome an interrupt demands, by where the run stands.
enum class Phase {
    Start,  // before EncoderMain: no frame, the process dies by SIGINT
    Frame,  // EncoderMain up to its fault frame's installation: that, or 217
    Body,   // 217 and its report
    Ending, // while the ending links its registration: 217, or the status
    Ended,  // the status already set, and nothing written
};

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

struct Phases {
    size_t main = 0, frame = 0, endingIn = 0, endingOut = 0;

    Phase Of(size_t index) const {
        return index < main        ? Phase::Start
               : index < frame     ? Phase::Frame
               : index < endingIn  ? Phase::Body
               : index < endingOut ? Phase::Ending
                                   : Phase::Ended;
    }
};

// The phases' first instructions, from the functions the trace runs in.
bool FindPhases(const ProgramImage& image, const InstructionTrace& trace, Phases* phases) {
    enum { Main, Frame, EndingIn, EndingOut, Done } step = Main;
    for (size_t i = 0; i < trace.addresses.size() && step != Done; ++i) {
        std::string function = FunctionAt(image, trace.addresses[i]);
        if (step == Main && function == "EncoderMain") {
            phases->main = i;
            step = Frame;
        } else if (step == Frame && StartsWith(function, "InstallFaultFrame")) {
            phases->frame = i;
            step = EndingIn;
        } else if (step == EndingIn && StartsWith(function, "BeginEnding")) {
            phases->endingIn = i;
            step = EndingOut;
        } else if (step == EndingOut && StartsWith(function, "RunTerminationSequence")) {
            phases->endingOut = i;
            step = Done;
        }
    }
    return step == Done;
}

// Why a run's end does not fit its phase; "" when it does.
std::string Misfit(const ProgramImage& image, const InstructionTrace& trace, Phase phase,
                   const SignalledRun& result) {
    const ProgramRun& run = result.run;
    if (!result.reached) {
        return "the run did not come to the instruction";
    }
    if (!run.errors.empty()) {
        return "wrote to standard error: " + run.errors;
    }
    bool died = run.signal == SIGINT && run.output.empty();
    ReportLine line;
    bool reported = run.signal == 0 && run.status == 217 && ParseReportLine(run.output, &line) &&
                    line.number == 217 &&
                    FunctionHolding(image, image.codeStart + line.offset) != nullptr;
    bool ended = run.signal == 0 && run.status == trace.status && run.output.empty();
    bool fits = phase == Phase::Start    ? died
                : phase == Phase::Frame  ? died || reported
                : phase == Phase::Body   ? reported
                : phase == Phase::Ending ? reported || ended
                                         : ended;
    if (fits) {
        return "";
    }
    std::ostringstream why;
    why << "status " << run.status << ", signal " << run.signal << ", output \"" << run.output
        << "\"";
    return why.str();
}

// Interrupts the run at each of the indices, in runs of their own on every
// core, and fails with the first misfits.
void InterruptAt(const TracedStart& start, const InstructionTrace& trace,
                 const std::vector<size_t>& indices) {
    ProgramImage image;
    ASSERT_TRUE(LoadProgramImage(start.program, &image));
    Phases phases;
    ASSERT_TRUE(FindPhases(image, trace, &phases)) << "the trace runs from start to end";
    std::vector<SignalledRun> results(indices.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        ScratchDirectory directory;
        TracedStart own = start;
        own.directory = directory.path();
        for (size_t n; (n = next++) < indices.size();) {
            unlink((directory / "out.txt").c_str());
            results[n] = RunSignalledAt(own, trace, indices[n], SIGINT);
        }
    };
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) {
        workers.emplace_back(work);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    size_t misfits = 0;
    for (size_t n = 0; n < indices.size(); ++n) {
        size_t index = indices[n];
        std::string why = Misfit(image, trace, phases.Of(index), results[n]);
        if (!why.empty() && ++misfits <= 20) {
            uint32_t at = trace.addresses[index];
            ADD_FAILURE() << "interrupted at instruction " << index << " (" << std::hex << at
                          << std::dec << " in " << FunctionAt(image, at) << "): " << why;
        }
    }
    EXPECT_EQ(misfits, 0u) << "of " << indices.size() << " runs";
}

// Traces the encoder writing out.txt from the words, in pieces cut at
// NextArgument's entry (it starts every token); false where the host allows
// no tracing.
bool TraceEncoder(const std::vector<std::string>& words, TracedStart* start,
                  InstructionTrace* trace) {
    start->program = ENCODER_PROGRAM;
    start->arguments = {"out.txt"};
    start->arguments.insert(start->arguments.end(), words.begin(), words.end());
    ProgramImage image;
    EXPECT_TRUE(LoadProgramImage(start->program, &image));
    uint32_t split = 0;
    for (const ProgramImage::Function& function : image.functions) {
        if (StartsWith(function.name, "NextArgument(")) {
            split = function.start;
        }
    }
    EXPECT_NE(split, 0u);
    if (!TraceInstructions(*start, trace, split)) {
        return false;
    }
    EXPECT_EQ(trace->status, 0);
    return true;
}

class InterruptHoldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (SANITIZER_BUILD) {
            GTEST_SKIP() << "the sanitizer build's encoder is no kernel-entered program";
        }
    }
};

const std::vector<std::string> TypicalWords = {"hello", "world"};

// The start (from EncoderMain to the body: the fault frame, the start-up
// values, the standard records) and every instruction of the heap's
// operations and of the layer's memory calls they make.
TEST_F(InterruptHoldTest, AtEachInstructionOfTheStartAndOfTheHeapsOperations) {
    TracedStart start;
    InstructionTrace trace;
    if (!TraceEncoder(TypicalWords, &start, &trace)) {
        GTEST_SKIP() << "ptrace or a fixed address layout is not allowed here";
    }
    ProgramImage image;
    ASSERT_TRUE(LoadProgramImage(start.program, &image));
    static const char* const heap[] = {"HeapAllocate",  "HeapRelease", "RegionAllocate",
                                       "RegionRelease", "LocalAlloc",  "LocalFree"};
    std::vector<size_t> indices;
    bool started = false, body = false;
    for (size_t i = 0; i < trace.addresses.size(); ++i) {
        std::string function = FunctionAt(image, trace.addresses[i]);
        started = started || function == "EncoderMain";
        body = body || StartsWith(function, "EncoderBody");
        if ((started && !body) ||
            std::any_of(std::begin(heap), std::end(heap),
                        [&](const char* name) { return StartsWith(function, name); })) {
            indices.push_back(i);
        }
    }
    ASSERT_GT(indices.size(), 1000u);
    InterruptAt(start, trace, indices);
}

TEST_F(InterruptHoldTest, AtEveryInstructionOfATypicalRun) {
    if (!LongPass()) {
        GTEST_SKIP() << "a long pass: ENCODER_INTERRUPT_SWEEP=1 (./check --interrupts)";
    }
    TracedStart start;
    InstructionTrace trace;
    if (!TraceEncoder(TypicalWords, &start, &trace)) {
        GTEST_SKIP() << "ptrace or a fixed address layout is not allowed here";
    }
    std::vector<size_t> indices(trace.addresses.size());
    for (size_t i = 0; i < indices.size(); ++i) {
        indices[i] = i;
    }
    InterruptAt(start, trace, indices);
}

// Thousands of words: ArgumentCount's tokens and the growing joined text
// allocate and release blocks of every size through several regions.
TEST_F(InterruptHoldTest, AtEveryKthInstructionOfAHeapHeavyRun) {
    if (!LongPass()) {
        GTEST_SKIP() << "a long pass: ENCODER_INTERRUPT_SWEEP=1 (./check --interrupts)";
    }
    std::vector<std::string> words;
    for (int i = 0; i < 2000; ++i) {
        words.push_back(std::string(1 + i % 7, static_cast<char>('a' + i % 26)));
    }
    TracedStart start;
    InstructionTrace trace;
    if (!TraceEncoder(words, &start, &trace)) {
        GTEST_SKIP() << "ptrace or a fixed address layout is not allowed here";
    }
    // A prime stride, so that the points drift through every loop's body.
    constexpr size_t Stride = 997;
    std::vector<size_t> indices;
    for (size_t i = 0; i < trace.addresses.size(); i += Stride) {
        indices.push_back(i);
    }
    InterruptAt(start, trace, indices);
}

} // namespace
