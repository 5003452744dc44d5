// The main module's handle points at an image header
// synthesized in static memory, whose BaseOfCode leads to where the main
// executable's code begins as loaded (see DESIGN.md).
#include "platform/linux/internal/module_image.h"

#include "platform/process.h"

namespace {

// The parts of the 32-bit ELF file and program headers read here.
struct ElfHeader {
    BYTE ident[16];
    WORD type;
    WORD machine;
    DWORD version;
    DWORD entry;
    DWORD programHeaders; // file offset of the program header table
    DWORD sectionHeaders;
    DWORD flags;
    WORD headerSize;
    WORD programHeaderSize;
    WORD programHeaderCount;
};

struct ProgramHeader {
    DWORD type;
    DWORD offset;
    DWORD address;
    DWORD physicalAddress;
    DWORD fileSize;
    DWORD memorySize;
    DWORD flags;
    DWORD align;
};

constexpr DWORD SegmentLoad = 1;    // PT_LOAD
constexpr DWORD SegmentExecute = 1; // PF_X

struct SynthesizedImage {
    IMAGE_DOS_HEADER dos;
    IMAGE_NT_HEADERS32_START nt;
};

alignas(16) SynthesizedImage image;
bool imageReady;

} // namespace

// The linker places this symbol at the main executable's own ELF header,
// loaded with its first segment.
extern "C" const BYTE __ehdr_start[] __attribute__((visibility("hidden")));

namespace {

// The headers are read in place. The symbol itself has no extent the
// compiler may check against (the sanitizer build would), so its address is
// taken through an empty assembly statement.
const BYTE* ImageStart() {
    const BYTE* base = __ehdr_start;
    asm("" : "+r"(base));
    return base;
}

// The load address of the main executable's first executable segment: the
// header's own segment (file offset 0, with file content: a segment of
// zeroed memory alone, as the signal stack's, has offset 0 too) tells the
// load bias.
ULONG_PTR CodeSegmentStart() {
    const BYTE* base = ImageStart();
    const ElfHeader* header = reinterpret_cast<const ElfHeader*>(base);
    ULONG_PTR bias = 0;
    ULONG_PTR code = 0;
    for (WORD i = 0; i < header->programHeaderCount; ++i) {
        const ProgramHeader* segment = reinterpret_cast<const ProgramHeader*>(
            base + header->programHeaders + i * header->programHeaderSize);
        if (segment->type != SegmentLoad) {
            continue;
        }
        if (segment->offset == 0 && segment->fileSize != 0) {
            bias = reinterpret_cast<ULONG_PTR>(base) - segment->address;
        }
        if (code == 0 && (segment->flags & SegmentExecute) != 0) {
            code = segment->address;
        }
    }
    return code + bias;
}

} // namespace

HMODULE MainModuleImage(void) {
    if (!imageReady) {
        ULONG_PTR codeStart = CodeSegmentStart();
        image.dos.e_magic = IMAGE_DOS_SIGNATURE;
        image.dos.e_lfanew = __builtin_offsetof(SynthesizedImage, nt);
        image.nt.Signature = IMAGE_NT_SIGNATURE;
        image.nt.FileHeader.Machine = 0x14C; // IMAGE_FILE_MACHINE_I386
        image.nt.FileHeader.SizeOfOptionalHeader = sizeof(IMAGE_OPTIONAL_HEADER32_START);
        image.nt.OptionalHeader.Magic = 0x10B; // a 32-bit image
        // Relative to the header, modulo 2^32: the code may lie below it.
        image.nt.OptionalHeader.BaseOfCode =
            static_cast<DWORD>(codeStart - reinterpret_cast<ULONG_PTR>(&image));
        imageReady = true;
    }
    return &image;
}
