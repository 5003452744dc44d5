// GetCommandLineA in a host the layer did not start.
#include "platform/process.h"
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

namespace {

// Reads the running program's path from /proc/self/exe, ends it by hand because readlink adds no
// zero, and expects the command line to be OnTheLine's form of it.
TEST(CommandLine, WithoutTheHostEntryItIsTheProgramPath) {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    ASSERT_GT(n, 0);
    path[n] = 0;
    LPSTR line = GetCommandLineA();
    EXPECT_EQ(std::string(line), OnTheLine(path));
    EXPECT_EQ(GetCommandLineA(), line) << "the same line on every call";
}

} // namespace
