// Faults in the middle of the real program, made by the test build's failure
// switch: a platform function writes through a null pointer.
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/helpers/elf_symbols.h"
#include "tests/helpers/encoder_run.h"
#include "tests/helpers/failure_plan.h"
#include "tests/helpers/files.h"
#include "tests/helpers/probe_report.h"
#include "tests/helpers/report_line.h"
#include "tests/helpers/run_program.h"

namespace {

std::string Plan(const std::string& function, unsigned k) {
    return FailurePlan({FaultEntry(function, k)});
}

// Wherever the program is when the platform call faults, it ends with 216
// and a report naming the instruction that faulted.
TEST(EncoderFaultTest, FaultInAPlatformCallEndsWith216AtTheFault) {
    ProgramImage image;
    ASSERT_TRUE(LoadProgramImage(ENCODER_TESTING_PROGRAM, &image));
    const struct {
        const char* function;
        unsigned k;
    } plans[] = {
        {"GetCommandLineA", 1}, // counting the arguments
        {"GetCommandLineA", 2}, // reading the text's first word
        {"LocalAlloc", 1},      // the first token's region
        {"CreateFileA", 1},     // creating the output file
        {"WriteFile", 1},       // writing it
    };
    for (const auto& plan : plans) {
        SCOPED_TRACE(Plan(plan.function, plan.k));
        ProgramOptions options;
        options.environment = {Plan(plan.function, plan.k)};
        ProgramRun run =
            RunEncoder(ENCODER_TESTING_PROGRAM, "out.txt", {"hello", "world"}, options).run;
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.status, 216);
        ReportLine report;
        ASSERT_TRUE(ParseReportLine(run.output, &report)) << run.output;
        EXPECT_EQ(report.number, 216);
        EXPECT_EQ(FunctionAt(image, image.codeStart + report.offset),
                  "(anonymous namespace)::Fault()");
    }
}

// The heap gives a region back the moment it is wholly free, so the blocks
// still held at the end show which strings were released. A word of more
// than 32 KiB gets a block of its own from the system, so allocations go on
// in the middle of counting the arguments and of joining the words: a fault
// at each of them leaves at most the joined text's block held, which lives
// until the process ends. Without the clean-ups of the argument counter's
// token and of the body's argument, more would remain.
TEST(EncoderFaultTest, FaultAnywhereReleasesTheOpenTemporaryStrings) {
    ScratchDirectory directory;
    // The command line holds at most 32766 characters: the program is
    // started under a short name to leave room for the long word.
    ASSERT_EQ(symlink(ENCODER_TESTING_PROGRAM, (directory / "e").c_str()), 0);
    const std::vector<std::string> arguments = {"o", "w", std::string(32758, 'x')};
    ProgramOptions options;
    options.environment = {"ENCODER_PROBE=1"};
    options.directory = directory.path();

    ProgramRun normal = RunProgram("./e", arguments, options);
    ASSERT_EQ(normal.status, 0) << normal.errors;
    unsigned allocations = ParseProbeReport(normal.errors).CallsOf("LocalAlloc");
    ASSERT_GE(allocations, 4u);

    for (unsigned k = 1; k <= allocations; ++k) {
        SCOPED_TRACE(Plan("LocalAlloc", k));
        ProgramOptions faulting = options;
        faulting.environment.push_back(Plan("LocalAlloc", k));
        ProgramRun run = RunProgram("./e", arguments, faulting);
        EXPECT_EQ(run.status, 216);
        long held = ParseProbeReport(run.errors).localBlocks;
        EXPECT_LE(held, 1) << run.errors;
        EXPECT_GE(held, 0) << run.errors;
        // The second is the long word's block, taken while the first count
        // of the arguments holds the word before it, and before the joined
        // text exists: once that token is released nothing remains.
        if (k == 2) {
            EXPECT_EQ(held, 0) << run.errors;
        }
    }
}

} // namespace
