// The main executable's path, as the kernel knows it.
#pragma once

#include "platform/win32_types.h"

// The main executable's path into buffer (NUL-terminated when it fits);
// returns its length, or minus a kernel error number.
long ExecutablePath(char* buffer, SIZE_T size);
