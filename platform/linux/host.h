// Shared helpers of the Linux layer: the last error, host paths, the command
// line.
#pragma once

#include "platform/win32_types.h"

#include <stddef.h>

// Sets the thread's last error without counting a platform call.
void StoreLastError(DWORD code);
// The Win32 code for a host errno value.
DWORD Win32ErrorOf(int hostError);
// StoreLastError(Win32ErrorOf(errno)).
void StoreHostError(void);

// The main executable's path into buffer (NUL-terminated when it fits);
// returns its length, or -1 with errno set.
long ExecutablePath(char* buffer, size_t size);

// The longest command line the platform accepts, in characters without the
// terminating NUL.
constexpr size_t MaxCommandLine = 32767;

// Composes the raw command line from the host's arguments: argv[0], then
// each argument, joined by single spaces; an argument that is empty or holds
// a byte from 1 to 32 is put in double quotes. Returns false, and keeps no
// line, when it would exceed MaxCommandLine; *length is the full length.
bool ComposeCommandLine(int argc, char* const* argv, size_t* length);
