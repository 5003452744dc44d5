// The main module's handle: a synthesized Windows image header.
#pragma once

#include "platform/win32_types.h"

// The header block GetModuleHandleA(NULL) gives out, filled in on first use.
HMODULE MainModuleImage(void);
