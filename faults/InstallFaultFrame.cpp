#include "faults/fault_frame.h"

// Empty until fault trapping lands.
void InstallFaultFrame() {}
