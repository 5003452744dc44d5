// A program's own symbols, to name the function at a reported location.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ProgramImage {
    uint32_t codeStart = 0; // the first executable segment's address
    std::string code;       // that segment's bytes
    struct Function {
        uint32_t start;
        uint32_t size;
        std::string name; // demangled
    };
    std::vector<Function> functions;
};

// Reads a 32-bit ELF executable; false when it cannot.
bool LoadProgramImage(const std::string& path, ProgramImage* image);

// The function holding address, or null when none does.
const ProgramImage::Function* FunctionHolding(const ProgramImage& image, uint32_t address);
// The name of the function holding address, or "" when none does.
std::string FunctionAt(const ProgramImage& image, uint32_t address);
// The code byte at address; -1 outside the code segment.
int CodeByteAt(const ProgramImage& image, uint32_t address);
