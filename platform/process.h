// The process: its command line, its modules, its end.
#pragma once

#include "platform/win32_types.h"

// The leading part of a module's image as Win32 maps it: the module handle
// points at the DOS header, whose e_lfanew leads to the NT headers.
struct IMAGE_DOS_HEADER {
    WORD e_magic; // "MZ"
    WORD e_unused[29];
    LONG e_lfanew; // offset of IMAGE_NT_HEADERS32
};
static_assert(sizeof(IMAGE_DOS_HEADER) == 64);

struct IMAGE_FILE_HEADER {
    WORD Machine;
    WORD NumberOfSections;
    DWORD TimeDateStamp;
    DWORD PointerToSymbolTable;
    DWORD NumberOfSymbols;
    WORD SizeOfOptionalHeader;
    WORD Characteristics;
};

// Only the fields up to BaseOfCode are declared; the runtime reads no further.
struct IMAGE_OPTIONAL_HEADER32_START {
    WORD Magic;
    BYTE MajorLinkerVersion;
    BYTE MinorLinkerVersion;
    DWORD SizeOfCode;
    DWORD SizeOfInitializedData;
    DWORD SizeOfUninitializedData;
    DWORD AddressOfEntryPoint;
    DWORD BaseOfCode; // the code section, relative to the module handle
};

struct IMAGE_NT_HEADERS32_START {
    DWORD Signature; // "PE\0\0"
    IMAGE_FILE_HEADER FileHeader;
    IMAGE_OPTIONAL_HEADER32_START OptionalHeader;
};

#define IMAGE_DOS_SIGNATURE 0x5A4D
#define IMAGE_NT_SIGNATURE 0x00004550

// The longest command line a process gets, in characters without the
// terminating NUL: Windows takes 32767 characters with the NUL.
constexpr SIZE_T MaxCommandLine = 32766;

extern "C" {
LPSTR WINAPI GetCommandLineA(void);
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
HMODULE WINAPI GetModuleHandleA(LPCSTR name);
[[noreturn]] void WINAPI ExitProcess(UINT status);
}
