// The fault layer's own parts behind fault_frame.h and protected_region.h:
// the handlers the registrations name and the table of fault codes.
#pragma once

#include "faults/fault_frame.h"
#include "faults/protected_region.h"
#include "platform/exceptions.h"
#include "support/types.h"

// The frame that InstallFaultFrame linked, for RemoveFaultFrame; 0: none.
extern FaultFrame* InstalledFaultFrame;

// The frame's handler: a fault in the table ends the program with its
// run-time error, after unwinding every registration above the frame.
EXCEPTION_DISPOSITION TopLevelFaultHandler(EXCEPTION_RECORD* record, void* registration,
                                           CONTEXT* context, void* dispatcherContext);

// The ending's handler: an interrupt continues where it came; everything
// else, and every unwind, passes.
EXCEPTION_DISPOSITION EndingHandler(EXCEPTION_RECORD* record, void* registration, CONTEXT* context,
                                    void* dispatcherContext);

// The run-time error kind of an exception code; 0 when the code is not one
// of the table's.
Int32 MapOsFault(DWORD code);

// The handler of every region: runs the clean-up when an unwind passes.
EXCEPTION_DISPOSITION ProtectedRegionHandler(EXCEPTION_RECORD* record, void* registration,
                                             CONTEXT* context, void* dispatcherContext);
