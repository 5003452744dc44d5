// The main module's handle points at an image header
// synthesized in static memory, whose BaseOfCode leads to where the main
// executable's code begins as loaded (see DESIGN.md).
#include "platform/linux/internal/module_image.h"

#include "platform/process.h"

namespace {

struct SynthesizedImage {
    IMAGE_DOS_HEADER dos;
    IMAGE_NT_HEADERS32_START nt;
};

alignas(16) SynthesizedImage image;
bool imageReady;

} // namespace

// The start of the main executable's code as loaded: its executable
// segment's first byte, which the link names (program_layout.ld for the
// programs the kernel enters, signal_stack.ld for the rest), so nothing of
// the image's own headers is read at run time.
extern "C" const BYTE ImageCodeStart[] __attribute__((visibility("hidden")));

namespace {

// The symbol has no extent the compiler may check against (the sanitizer
// build would), so its address is taken through an empty assembly
// statement.
ULONG_PTR CodeStart() {
    const BYTE* code = ImageCodeStart;
    asm("" : "+r"(code));
    return reinterpret_cast<ULONG_PTR>(code);
}

} // namespace

HMODULE MainModuleImage(void) {
    if (!imageReady) {
        image.dos.e_magic = IMAGE_DOS_SIGNATURE;
        image.dos.e_lfanew = __builtin_offsetof(SynthesizedImage, nt);
        image.nt.Signature = IMAGE_NT_SIGNATURE;
        image.nt.FileHeader.Machine = 0x14C; // IMAGE_FILE_MACHINE_I386
        image.nt.FileHeader.SizeOfOptionalHeader = sizeof(IMAGE_OPTIONAL_HEADER32_START);
        image.nt.OptionalHeader.Magic = 0x10B; // a 32-bit image
        // Relative to the header, modulo 2^32: the code may lie below it.
        image.nt.OptionalHeader.BaseOfCode =
            static_cast<DWORD>(CodeStart() - reinterpret_cast<ULONG_PTR>(&image));
        imageReady = true;
    }
    return &image;
}
