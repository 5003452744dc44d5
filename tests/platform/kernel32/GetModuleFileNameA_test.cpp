// The main module's file name.
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// Compares GetModuleFileNameA with the path that Linux gives for the running program.
// ExecutablePath reads the /proc/self/exe link and gives an empty string on failure; both tests
// take their expected text and length from it.
std::string ExecutablePath() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : "";
}

TEST(ModuleFileName, GivesTheExecutablePath) {
    std::string exe = ExecutablePath();
    char path[261];
    for (HMODULE module : {static_cast<HMODULE>(nullptr), GetModuleHandleA(nullptr)}) {
        EXPECT_EQ(GetModuleFileNameA(module, path, sizeof path), exe.size());
        EXPECT_EQ(std::string(path), exe);
    }
    // A handle other than null or the main module's gives length 0 and an error.
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(0x10000), path, sizeof path), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(ModuleFileName, ASmallBufferGetsTheCutPathAndItsSize) {
    std::string exe = ExecutablePath();
    DWORD n = static_cast<DWORD>(exe.size());
    // The terminating null needs a byte too. For a 30-character path, size 5 returns 5 and leaves
    // 4 characters, size 30 returns 30 and leaves 29, and only 31 fits, returning 30.
    for (DWORD size : {DWORD(1), DWORD(5), n, n + 1}) {
        char buffer[PATH_MAX];
        memset(buffer, '#', sizeof buffer);
        SetLastError(0);
        DWORD result = GetModuleFileNameA(nullptr, buffer, size);
        bool fits = size > n;
        EXPECT_EQ(result, fits ? n : size) << size;
        EXPECT_EQ(GetLastError(), fits ? 0u : static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(std::string(buffer), exe.substr(0, fits ? n : size - 1)) << size;
        EXPECT_EQ(buffer[size], '#') << "nothing past the buffer";
    }
    EXPECT_EQ(GetModuleFileNameA(nullptr, nullptr, 0), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

} // namespace
