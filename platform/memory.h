// Local memory: fixed blocks from the system.
#pragma once

#include "platform/win32_types.h"

#define LMEM_FIXED 0x0000

extern "C" {
HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes);
HLOCAL WINAPI LocalFree(HLOCAL memory);
SIZE_T WINAPI LocalSize(HLOCAL memory);
}
