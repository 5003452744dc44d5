// Handles of the Linux layer: each names one open host descriptor.
#pragma once

#include "platform/win32_types.h"

// A handle is (descriptor + 1) * 4: never null, never INVALID_HANDLE_VALUE,
// and a multiple of four like the kernel handles of Windows.
HANDLE HandleOfDescriptor(int fd);

// The open descriptor a handle names, or -1 after storing
// ERROR_INVALID_HANDLE.
int DescriptorOfHandle(HANDLE handle);

// Standard descriptors (0, 1, 2) the process lacks: started without them or
// closed their handle. Each is kept occupied by a placeholder so that no file
// opened later takes its number and passes for the standard handle.
bool StandardDescriptorMissing(int fd);
void ReleaseStandardDescriptor(int fd);
