// The failure switch of the test programs: makes the k-th call of a chosen
// platform function fail with a chosen error code, and counts calls. It
// lives in the wrapper layer the test programs link in front of the
// product's own platform archive (platform/linux/testing/); the product
// holds none of it. The test build of the program reads its plan from the
// environment at its start:
//
//   ENCODER_FAIL=Function:k:code[,Function:k:code...]
//       the k-th call (counting from 1) of Function fails and sets the last
//       error to code; Function * counts every platform call together. The
//       code word fault in place of a number makes that call write through a
//       null pointer inside the platform function (a real access violation);
//       the code word interrupt interrupts the process there (SIGINT, as
//       Ctrl+C does) and the call goes on without failing.
//       A plan that does not parse, names a function the platform does not
//       have (Writefile), lacks the count (WriteFile:112), has a count of 0
//       or a code that is neither a number (decimal or 0x hexadecimal) nor
//       fault (WriteFile:1:ERROR_DISK_FULL) ends the process before the
//       program runs: one line on standard error and status 120
//       (FailurePlanRefused), so that a mistyped plan cannot pass as a test.
//       So does a plan of more than 64 entries, which the switch cannot hold.
//   ENCODER_PROBE=1
//       at ExitProcess, write to standard error one line "calls Function N"
//       for each function called, then "local-blocks N" (LocalAlloc blocks
//       still held).
#pragma once

#include "platform/win32_types.h"

// The exit status of a process whose ENCODER_FAIL plan cannot be read.
constexpr int FailurePlanRefused = 120;

// Plans a failure: the k-th call of function from now on ("*": of any).
void FailPlatformCall(const char* function, unsigned k, DWORD error);
// Plans an access violation: the k-th call of function from now on writes
// through a null pointer.
void FaultPlatformCall(const char* function, unsigned k);
// Forgets every plan and resets the call counts.
void ResetFailureSwitch(void);
// Calls of function so far ("*": of all functions together).
unsigned PlatformCallCount(const char* function);
// LocalAlloc blocks not yet given back with LocalFree.
long LocalBlocksHeld(void);
// The slots of the layer's table of live blocks: it grows by mapping anew.
SIZE_T LiveTableSlots(void);
