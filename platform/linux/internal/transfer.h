// What ReadFile and WriteFile share.
#pragma once

#include "platform/files.h"

// The most one host call moves: a signed result must hold the count.
constexpr DWORD LargestTransfer = 1u << 30;

// Clears the caller's count, refuses overlapped transfers and finds the
// descriptor. Returns it, or -1 with the last error set.
int TransferDescriptor(HANDLE file, LPDWORD count, OVERLAPPED* overlapped);

// Stores the last error of a failed transfer on fd: EBADF for a descriptor
// the layer opened means it was not opened for this direction (access
// denied); one it did not open may have been closed under the process.
void StoreTransferError(int fd, long result);

// Waits until fd takes a write (or has bytes to read), for a descriptor
// another holder made non-blocking: a Win32 transfer on a pipe waits until
// it is done. False, with the last error set, when the wait itself fails.
bool WaitUntilReady(int fd, bool writing);
