// The main module: its handle's image header leads to the code's start, and
// its file name.
#include "platform_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Checks the main module's handle and file name against what Linux says about the running process.
// ExecutablePath supplies the program's path from /proc/self/exe, both as the expected file name
// and as the filter MappingHolding uses on /proc/self/maps. CodeStartFromHeader reaches the code's
// start through the image header instead, and the handle test requires both routes to give the
// same address. Named modules and unknown handles must fail with an error code.
std::string ExecutablePath() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : "";
}

// The code's start as the runtime finds it on Windows.
uintptr_t CodeStartFromHeader(HMODULE module) {
    uintptr_t base = reinterpret_cast<uintptr_t>(module);
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const IMAGE_NT_HEADERS32_START* nt =
        reinterpret_cast<const IMAGE_NT_HEADERS32_START*>(base + dos->e_lfanew);
    // Conversion to 32 bits keeps the address modulo 4 GiB, so BaseOfCode can also point below the
    // base: 0xFFFFE000 means 0x2000 bytes before it.
    return static_cast<uint32_t>(base + nt->OptionalHeader.BaseOfCode);
}

// The start of the executable mapping of this program that holds address.
uintptr_t MappingHolding(uintptr_t address) {
    std::ifstream maps("/proc/self/maps");
    std::string line, exe = ExecutablePath();
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, path;
        // Skipping the blanks before the path matters because getline keeps them. A mapping
        // without a name leaves path empty and so does not match a known exe.
        fields >> range >> perms >> offset >> device >> inode >> std::ws;
        std::getline(fields, path); // the rest: a path may hold spaces
        // A range such as "08048000-08052000" is split at the dash and both halves are read as
        // hexadecimal.
        uintptr_t start = std::stoul(range.substr(0, range.find('-')), nullptr, 16);
        uintptr_t end = std::stoul(range.substr(range.find('-') + 1), nullptr, 16);
        // A program has several mappings with the same path; the execute flag and the address
        // together select the one wanted. Zero is returned when none fits.
        if (path == exe && perms[2] == 'x' && start <= address && address < end) {
            return start;
        }
    }
    return 0;
}

TEST(ModuleHandle, TheHeaderLeadsToTheStartOfTheExecutableCode) {
    HMODULE module = GetModuleHandleA(nullptr);
    ASSERT_NE(module, nullptr);
    const IMAGE_DOS_HEADER* dos = static_cast<const IMAGE_DOS_HEADER*>(module);
    EXPECT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
    const IMAGE_NT_HEADERS32_START* nt = reinterpret_cast<const IMAGE_NT_HEADERS32_START*>(
        static_cast<const char*>(module) + dos->e_lfanew);
    EXPECT_EQ(nt->Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
    EXPECT_EQ(nt->OptionalHeader.Magic, 0x10B);

    // The function's own address marks a place in the program's code, whose mapping start is then
    // looked up.
    uintptr_t code = MappingHolding(reinterpret_cast<uintptr_t>(&CodeStartFromHeader));
    ASSERT_NE(code, 0u) << "no executable mapping holds this test's code";
    EXPECT_EQ(CodeStartFromHeader(module), code);
    EXPECT_EQ(GetModuleHandleA(nullptr), module) << "the same handle on every call";
}

TEST(ModuleHandle, NamedModulesAreNotFound) {
    EXPECT_EQ(GetModuleHandleA("kernel32.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(ModuleFileName, GivesTheExecutablePath) {
    std::string exe = ExecutablePath();
    char path[261];
    // Null and the main module's own handle must both name the executable.
    for (HMODULE module : {static_cast<HMODULE>(nullptr), GetModuleHandleA(nullptr)}) {
        EXPECT_EQ(GetModuleFileNameA(module, path, sizeof path), exe.size());
        EXPECT_EQ(std::string(path), exe);
    }
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(0x10000), path, sizeof path), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(ModuleFileName, ASmallBufferGetsTheCutPathAndItsSize) {
    std::string exe = ExecutablePath();
    DWORD n = static_cast<DWORD>(exe.size());
    for (DWORD size : {DWORD(1), DWORD(5), n, n + 1}) {
        char buffer[PATH_MAX];
        memset(buffer, '#', sizeof buffer);
        // Reset each time, because the size that fits is expected to leave the error at 0.
        SetLastError(0);
        DWORD result = GetModuleFileNameA(nullptr, buffer, size);
        // Strictly greater, as the terminating null takes a byte: a 20-character path needs size
        // 21.
        bool fits = size > n;
        EXPECT_EQ(result, fits ? n : size) << size;
        EXPECT_EQ(GetLastError(), fits ? 0u : static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(std::string(buffer), exe.substr(0, fits ? n : size - 1)) << size;
        // The '#' fill makes a write beyond the stated size visible.
        EXPECT_EQ(buffer[size], '#') << "nothing past the buffer";
    }
    // With size 0 there is no room even for the null, so nothing is written and a null buffer is
    // accepted.
    EXPECT_EQ(GetModuleFileNameA(nullptr, nullptr, 0), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

} // namespace
