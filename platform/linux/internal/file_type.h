// The Win32 file type of a host file mode.
#pragma once

#include "platform/win32_types.h"

// Character devices (terminals, /dev/null) are FILE_TYPE_CHAR; pipes and
// sockets FILE_TYPE_PIPE; files, folders and block devices FILE_TYPE_DISK.
DWORD FileTypeOfMode(unsigned mode);
