// The i386 decoders that tell faults apart, and the reading of the
// faulting process's bytes.
#include "platform/linux/internal/exception_i386.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {

// Instructions laid out in memory, decoded as at a fault there.
struct Code {
    unsigned char bytes[16];
};

CONTEXT ContextAt(const void* code) {
    CONTEXT context = {};
    context.Eip = reinterpret_cast<DWORD>(code);
    return context;
}

TEST(PrivilegedInstructionTest, TellsPrivilegedFromOtherInstructions) {
    const struct {
        Code code;
        bool privileged;
    } rows[] = {
        {{{0xF4}}, true},              // hlt
        {{{0xFA}}, true},              // cli
        {{{0xFB}}, true},              // sti
        {{{0xE4, 0x60}}, true},        // in al, 0x60
        {{{0xEE}}, true},              // out dx, al
        {{{0x66, 0xEF}}, true},        // out dx, ax
        {{{0xF3, 0x6C}}, true},        // rep insb
        {{{0x0F, 0x20, 0xC0}}, true},  // mov eax, cr0
        {{{0x0F, 0x01, 0x10}}, true},  // lgdt [eax]
        {{{0x0F, 0x01, 0xF0}}, true},  // lmsw ax
        {{{0x0F, 0x00, 0xD8}}, true},  // ltr ax
        {{{0x0F, 0x30}}, true},        // wrmsr
        {{{0x90}}, false},             // nop
        {{{0x8B, 0x00}}, false},       // mov eax, [eax]
        {{{0xCD, 0x10}}, false},       // int 0x10
        {{{0x0F, 0x31}}, false},       // rdtsc
        {{{0x0F, 0x01, 0xD0}}, false}, // xgetbv
        {{{0x0F, 0x01, 0xF9}}, false}, // rdtscp
        {{{0x0F, 0x00, 0xC0}}, false}, // sldt eax
    };
    for (const auto& row : rows) {
        CONTEXT context = ContextAt(row.code.bytes);
        EXPECT_EQ(IsPrivilegedInstruction(&context), row.privileged)
            << std::hex << int{row.code.bytes[0]} << " " << int{row.code.bytes[1]};
    }
}

TEST(DivideErrorTest, TheDivisorTellsZeroFromOverflow) {
    static DWORD zero = 0, five = 5;
    static DWORD table[4] = {7, 0, 9, 0};
    DWORD zeroAddress = reinterpret_cast<DWORD>(&zero);
    DWORD fiveAddress = reinterpret_cast<DWORD>(&five);
    auto little = [](DWORD value, int byte) {
        return static_cast<unsigned char>(value >> (8 * byte));
    };
    const struct {
        const char* what;
        Code code;
        DWORD eax, ebx, ecx, esi;
        bool zero;
    } rows[] = {
        {"idiv ecx, 0", {{0xF7, 0xF9}}, 0, 0, 0, 0, true},
        {"idiv ecx, -1", {{0xF7, 0xF9}}, 0, 0, 0xFFFFFFFF, 0, false},
        {"div bl, 0", {{0xF6, 0xF3}}, 0, 0x100, 0, 0, true},
        {"div bl, 1", {{0xF6, 0xF3}}, 0, 0x1, 0, 0, false},
        {"div bh, 0", {{0xF6, 0xF7}}, 0, 0xFF, 0, 0, true},
        {"div bh, 1", {{0xF6, 0xF7}}, 0, 0x100, 0, 0, false},
        {"div cx, 0", {{0x66, 0xF7, 0xF1}}, 0, 0, 0x10000, 0, true},
        {"div [eax], 0", {{0xF7, 0x30}}, zeroAddress, 0, 0, 0, true},
        {"div [eax], 5", {{0xF7, 0x30}}, fiveAddress, 0, 0, 0, false},
        {"div [eax-4], 0", {{0xF7, 0x70, 0xFC}}, zeroAddress + 4, 0, 0, 0, true},
        {"div [abs], 5",
         {{0xF7, 0x35, little(fiveAddress, 0), little(fiveAddress, 1), little(fiveAddress, 2),
           little(fiveAddress, 3)}},
         0,
         0,
         0,
         0,
         false},
        {"div [esi+ecx*4], 0", {{0xF7, 0x34, 0x8E}}, 0, 0, 1, reinterpret_cast<DWORD>(table), true},
        {"div [esi+ecx*4], 9",
         {{0xF7, 0x34, 0x8E}},
         0,
         0,
         2,
         reinterpret_cast<DWORD>(table),
         false},
        {"div byte [eax], 0", {{0xF6, 0x30}}, reinterpret_cast<DWORD>(&table[1]), 0, 0, 0, true},
        // What cannot be decoded counts as a division by zero.
        {"div fs:[eax]", {{0x64, 0xF7, 0x30}}, fiveAddress, 0, 0, 0, true},
        {"div [bx+si]", {{0x67, 0xF7, 0x30}}, fiveAddress, 0, 0, 0, true},
        {"not a division", {{0x0F, 0x0B}}, 0, 0, 0, 0, true},
    };
    for (const auto& row : rows) {
        CONTEXT context = ContextAt(row.code.bytes);
        context.Eax = row.eax;
        context.Ebx = row.ebx;
        context.Ecx = row.ecx;
        context.Esi = row.esi;
        EXPECT_EQ(IsDivisorZero(&context), row.zero) << row.what;
    }
}

// The decoders read the instruction directly, so they must not read past
// its end: each instruction here ends on the last byte before a page that
// cannot be read.
TEST(FaultingInstructionTest, NoByteIsReadPastTheInstruction) {
    long page = sysconf(_SC_PAGESIZE);
    auto* area = static_cast<unsigned char*>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(area, MAP_FAILED);
    ASSERT_EQ(mprotect(area + page, page, PROT_NONE), 0);
    auto at = [&](std::initializer_list<unsigned char> bytes) {
        unsigned char* start = area + page - bytes.size();
        std::memcpy(start, bytes.begin(), bytes.size());
        return ContextAt(start);
    };
    CONTEXT hlt = at({0xF4});
    EXPECT_TRUE(IsPrivilegedInstruction(&hlt));
    CONTEXT prefixedOut = at({0x66, 0xEF});
    EXPECT_TRUE(IsPrivilegedInstruction(&prefixedOut));
    CONTEXT nop = at({0x90});
    EXPECT_FALSE(IsPrivilegedInstruction(&nop));
    CONTEXT wrmsr = at({0x0F, 0x30});
    EXPECT_TRUE(IsPrivilegedInstruction(&wrmsr));
    CONTEXT ltr = at({0x0F, 0x00, 0xD8});
    EXPECT_TRUE(IsPrivilegedInstruction(&ltr));
    CONTEXT divide = at({0xF7, 0xF1}); // div ecx
    divide.Ecx = 3;
    EXPECT_FALSE(IsDivisorZero(&divide));
    static DWORD zero = 0;
    DWORD address = reinterpret_cast<DWORD>(&zero);
    CONTEXT absolute =
        at({0xF7, 0x35, static_cast<unsigned char>(address),
            static_cast<unsigned char>(address >> 8), static_cast<unsigned char>(address >> 16),
            static_cast<unsigned char>(address >> 24)}); // div [abs]
    EXPECT_TRUE(IsDivisorZero(&absolute));
    munmap(area, 2 * page);
}

} // namespace
