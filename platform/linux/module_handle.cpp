// GetModuleHandleA: the main module's handle points at an image header
// synthesized in static memory, whose BaseOfCode leads to where the main
// executable's code begins as loaded (see DESIGN.md).
#include "platform/errors.h"
#include "platform/linux/failure_point.h"
#include "platform/linux/host.h"
#include "platform/linux/module_image.h"
#include "platform/process.h"

#include <elf.h>
#include <link.h>
#include <stddef.h>
#include <stdint.h>

namespace {

struct SynthesizedImage {
    IMAGE_DOS_HEADER dos;
    IMAGE_NT_HEADERS32_START nt;
};

alignas(16) SynthesizedImage image;
bool imageReady;

// The load address of the main executable's first executable segment. The
// main executable is the first object dl_iterate_phdr reports.
int FindCodeSegment(struct dl_phdr_info* info, size_t, void* data) {
    uintptr_t* start = static_cast<uintptr_t*>(data);
    for (size_t i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0) {
            *start = info->dlpi_addr + segment.p_vaddr;
            break;
        }
    }
    return 1; // the first object only
}

} // namespace

HMODULE MainModuleImage(void) {
    if (!imageReady) {
        uintptr_t codeStart = 0;
        dl_iterate_phdr(FindCodeSegment, &codeStart);
        image.dos.e_magic = IMAGE_DOS_SIGNATURE;
        image.dos.e_lfanew = offsetof(SynthesizedImage, nt);
        image.nt.Signature = IMAGE_NT_SIGNATURE;
        image.nt.FileHeader.Machine = 0x14C; // IMAGE_FILE_MACHINE_I386
        image.nt.FileHeader.SizeOfOptionalHeader = sizeof(IMAGE_OPTIONAL_HEADER32_START);
        image.nt.OptionalHeader.Magic = 0x10B; // a 32-bit image
        // Relative to the header, modulo 2^32: the code may lie below it.
        image.nt.OptionalHeader.BaseOfCode =
            static_cast<DWORD>(codeStart - reinterpret_cast<uintptr_t>(&image));
        imageReady = true;
    }
    return &image;
}

// Only the main module is known by its handle; named modules are not.
extern "C" HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
    if (FailureDue("GetModuleHandleA")) {
        return nullptr;
    }
    if (name != nullptr) {
        StoreLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return MainModuleImage();
}
