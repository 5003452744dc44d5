// The main module's handle: its image header leads to the code's start.
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Checks that the main module's handle is the address of an image header that describes the
// running program. CodeStartFromHeader follows the header from the handle to the code's start,
// while MappingHolding finds the same address independently in /proc/self/maps, using
// ExecutablePath to pick out this program's lines; the two must agree. A named module is expected
// to be refused.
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
    // The sum is cut to 32 bits, so an offset may wrap to code below the header: 0x08048000 +
    // 0xFFFFF000 gives 0x08047000.
    return static_cast<uint32_t>(base + nt->OptionalHeader.BaseOfCode);
}

// The start of the executable mapping of this program that holds address.
uintptr_t MappingHolding(uintptr_t address) {
    std::ifstream maps("/proc/self/maps");
    std::string line, exe = ExecutablePath();
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, path;
        // The path is padded with spaces; without std::ws they would become part of it and the
        // comparison with exe would fail.
        fields >> range >> perms >> offset >> device >> inode >> std::ws;
        std::getline(fields, path); // the rest: a path may hold spaces
        uintptr_t start = std::stoul(range.substr(0, range.find('-')), nullptr, 16);
        uintptr_t end = std::stoul(range.substr(range.find('-') + 1), nullptr, 16);
        // The end of a range is exclusive. In perms such as "r-xp", index 2 is the execute flag.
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

    // A function of this program serves as an address known to lie in its code.
    uintptr_t code = MappingHolding(reinterpret_cast<uintptr_t>(&CodeStartFromHeader));
    ASSERT_NE(code, 0u) << "no executable mapping holds this test's code";
    EXPECT_EQ(CodeStartFromHeader(module), code);
    EXPECT_EQ(GetModuleHandleA(nullptr), module) << "the same handle on every call";
}

TEST(ModuleHandle, NamedModulesAreNotFound) {
    EXPECT_EQ(GetModuleHandleA("kernel32.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

} // namespace
