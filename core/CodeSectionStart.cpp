#include "core/termination.h"
#include "platform/process.h"

// The main module's handle is its image; the headers there give the code
// section's place relative to it.
Address CodeSectionStart() {
    const Byte* image = static_cast<const Byte*>(GetModuleHandleA(nullptr));
    if (image == nullptr) {
        return 0;
    }
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const IMAGE_NT_HEADERS32_START* nt =
        reinterpret_cast<const IMAGE_NT_HEADERS32_START*>(image + dos->e_lfanew);
    return reinterpret_cast<Address>(image) + nt->OptionalHeader.BaseOfCode;
}
