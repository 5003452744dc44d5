// The thread's last error, as the layer's functions store it.
#pragma once

#include "platform/win32_types.h"

// Sets the thread's last error without counting a platform call.
void StoreLastError(DWORD code);
// StoreLastError(Win32ErrorOf(-result)) for a failed system call's result.
void StoreKernelError(long result);
