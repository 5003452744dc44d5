// The one table from kernel error numbers to Win32 error codes.
#pragma once

#include "platform/win32_types.h"

// The Win32 code for a kernel error number.
DWORD Win32ErrorOf(int kernelError);
