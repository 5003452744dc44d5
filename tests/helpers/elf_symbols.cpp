/*
 * Turns an ELF file into a ProgramImage and answers address lookups from it. The loader reads the
 * whole file into memory, takes the code bytes from the first executable segment and the functions
 * from the symbol tables, fetching each ELF structure through a bounds check. The lookups then
 * need only the image.
 */
#include "tests/helpers/elf_symbols.h"

#include <cxxabi.h>
#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Names that are not mangled, such as main, come back unchanged. The demangler allocates its
// result with malloc, hence the free.
std::string Demangle(const char* name) {
    int status = 0;
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status != 0 || plain == nullptr) {
        return name;
    }
    std::string result = plain;
    std::free(plain);
    return result;
}

// Copies the value out, as an offset in the file need not be aligned for T.
template <typename T> bool At(const std::string& file, size_t offset, T* value) {
    if (offset + sizeof(T) > file.size()) {
        return false;
    }
    std::memcpy(value, file.data() + offset, sizeof(T));
    return true;
}

} // namespace

bool LoadProgramImage(const std::string& path, ProgramImage* image) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty and fails the header check below.
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Elf32_Ehdr header;
    if (!At(file, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS32) {
        return false;
    }
    *image = {};
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Elf32_Phdr segment;
        if (!At(file, header.e_phoff + i * header.e_phentsize, &segment)) {
            return false;
        }
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0) {
            if (segment.p_offset + segment.p_filesz > file.size()) {
                return false;
            }
            image->codeStart = segment.p_vaddr;
            image->code = file.substr(segment.p_offset, segment.p_filesz);
            break;
        }
    }
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Elf32_Shdr section, strings;
        if (!At(file, header.e_shoff + i * header.e_shentsize, &section)) {
            return false;
        }
        // A symbol table's sh_link is the index of the section holding its names.
        if (section.sh_type != SHT_SYMTAB ||
            !At(file, header.e_shoff + section.sh_link * header.e_shentsize, &strings)) {
            continue;
        }
        for (size_t at = section.sh_offset;
             at + sizeof(Elf32_Sym) <= section.sh_offset + section.sh_size;
             at += sizeof(Elf32_Sym)) {
            Elf32_Sym symbol;
            if (!At(file, at, &symbol) || ELF32_ST_TYPE(symbol.st_info) != STT_FUNC ||
                symbol.st_name >= strings.sh_size) {
                continue;
            }
            image->functions.push_back(
                {symbol.st_value, symbol.st_size,
                 Demangle(file.c_str() + strings.sh_offset + symbol.st_name)});
        }
    }
    // A stripped program has no symbol table, so it fails here even though its code was read.
    return image->codeStart != 0 && !image->functions.empty();
}

const ProgramImage::Function* FunctionHolding(const ProgramImage& image, uint32_t address) {
    for (const ProgramImage::Function& function : image.functions) {
        // Testing the start first keeps the subtraction from wrapping. The end is exclusive: start
        // 0x1000 with size 0x20 holds 0x101F but not 0x1020.
        if (address >= function.start && address - function.start < function.size) {
            return &function;
        }
    }
    return nullptr;
}

std::string FunctionAt(const ProgramImage& image, uint32_t address) {
    const ProgramImage::Function* function = FunctionHolding(image, address);
    return function == nullptr ? "" : function->name;
}

int CodeByteAt(const ProgramImage& image, uint32_t address) {
    if (address < image.codeStart || address - image.codeStart >= image.code.size()) {
        return -1;
    }
    // The cast keeps a byte of 0xFF at 255, distinct from the -1 for an outside address.
    return static_cast<unsigned char>(image.code[address - image.codeStart]);
}
