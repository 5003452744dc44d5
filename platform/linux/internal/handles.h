// Handles of the Linux layer: each names one open host descriptor, and the
// layer's own table says what each descriptor it opened is, so that using a
// handle costs no system call of its own.
#pragma once

#include "platform/win32_types.h"

// A handle is (descriptor + 1) * 4: never null, never INVALID_HANDLE_VALUE,
// and a multiple of four like the kernel handles of Windows.
HANDLE HandleOfDescriptor(int fd);

// The open descriptor a handle names, or -1 after storing
// ERROR_INVALID_HANDLE. A descriptor the layer opened (or found open at the
// start) is known from its table; any other is asked of the kernel.
int DescriptorOfHandle(HANDLE handle);

// Enters a descriptor the layer opened, with the direction it was opened
// for and its Win32 file type (FILE_TYPE_DISK, ...); ForgetDescriptor takes
// it out when it is closed.
void RecordDescriptor(int fd, bool writes, DWORD type);
void ForgetDescriptor(int fd);
// 1 when the descriptor is known to be open for writing, 0 when known to be
// open for reading only, -1 when the table does not know.
int DescriptorWrites(int fd);
// The file type recorded for the descriptor, or FILE_TYPE_UNKNOWN.
DWORD DescriptorType(int fd);

// Whether standard descriptor fd (0, 1 or 2) is open. One the process was
// started without is kept occupied by a placeholder from the first time it
// is seen missing (here or by KeepAboveStandard), so that no file opened
// later takes its number and passes for the standard handle.
bool StandardDescriptorOpen(int fd);
bool StandardDescriptorMissing(int fd);
void ReleaseStandardDescriptor(int fd);

// What an open that may create a lasting descriptor passes its result
// through: a descriptor 0, 1 or 2 shows that standard descriptor was
// missing. The file moves above 2 and the low number gets the placeholder.
// Returns the descriptor, the open's error, or -EMFILE when the limit
// leaves no room above 2 (the file is then closed).
long KeepAboveStandard(long fd);
