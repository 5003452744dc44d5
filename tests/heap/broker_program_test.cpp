// The real program's binding: its first allocation registers the broker
// class, and every later one goes straight to its heap.
#include "program/encoding.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <sstream>
#include <string>

namespace {

// The "calls Function N" lines of the probe report, by function.
std::map<std::string, unsigned> CallCounts(const std::string& report) {
    std::map<std::string, unsigned> counts;
    std::istringstream lines(report);
    std::string word, name;
    unsigned count;
    while (lines >> word >> name) {
        if (word == "calls" && lines >> count) {
            counts[name] = count;
        } else {
            lines.clear();
            std::getline(lines, word);
        }
    }
    return counts;
}

struct Case {
    const char* name;
    std::string fail; // ENCODER_FAIL, or empty
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class ProgramBindingTest : public testing::TestWithParam<Case> {};

// The program allocates for every token it reads, several times over; one
// lookup in all shows that only the first allocation binds. A refused
// registration leaves it on its own heap, with the same result.
TEST_P(ProgramBindingTest, OneLookupAndOneRegistrationForTheWholeRun) {
    ScratchDirectory dir;
    ProgramOptions options;
    options.directory = dir.path();
    options.environment = {"ENCODER_PROBE=1"};
    if (!GetParam().fail.empty()) {
        options.environment.push_back("ENCODER_FAIL=" + GetParam().fail);
    }
    ProgramRun run =
        RunProgram(ENCODER_TESTING_PROGRAM, {"out.txt", "hello", "big", "world"}, options);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    std::map<std::string, unsigned> counts = CallCounts(run.errors);
    EXPECT_EQ(counts["GetClassInfoA"], 1u) << run.errors;
    EXPECT_EQ(counts["RegisterClassA"], 1u) << run.errors;
    EXPECT_GE(counts["GetModuleHandleA"], 1u) << run.errors;
    std::string file;
    ASSERT_TRUE(ReadWholeFile(dir / "out.txt", &file));
    EXPECT_EQ(file, ExpectedFile("hello big world"));
}

INSTANTIATE_TEST_SUITE_P(Registration, ProgramBindingTest,
                         testing::Values(Case{"Registered", ""},
                                         Case{"Refused", "RegisterClassA:1:8"}),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
