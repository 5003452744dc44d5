// Shared helpers of the Linux layer: the last error, the environment, the
// executable's path, the command line.
#pragma once

#include "platform/win32_types.h"

// Sets the thread's last error without counting a platform call.
void StoreLastError(DWORD code);
// The Win32 code for a kernel error number.
DWORD Win32ErrorOf(int kernelError);
// StoreLastError(Win32ErrorOf(-result)) for a failed system call's result.
void StoreKernelError(long result);

// The process's environment block (null-terminated list of NAME=value), as
// the process entry found it; null in a host whose entry is not the layer's.
extern char** ProcessEnvironment;
// The value of NAME in the environment block, or null.
const char* EnvironmentValue(const char* name);

// The path the kernel started the program by (AT_EXECFN), or null.
extern const char* ExecutableName;
// The main executable's path into buffer (NUL-terminated when it fits);
// returns its length, or minus a kernel error number.
long ExecutablePath(char* buffer, SIZE_T size);

// The longest command line the platform accepts, in characters without the
// terminating NUL: Windows takes 32767 characters with the NUL.
constexpr SIZE_T MaxCommandLine = 32766;

// Composes the raw command line from the host's arguments: the program's own
// token, then each argument, joined by single spaces; an argument that is
// empty or holds a byte from 1 to 32 is put in double quotes. The program's
// token is argv[0], or the executable's path where argv[0] is missing, empty
// or holds a double quote (which would end or swallow it). Returns false,
// and keeps no line, when it would exceed MaxCommandLine; *length is the
// full length.
bool ComposeCommandLine(int argc, char* const* argv, SIZE_T* length);
