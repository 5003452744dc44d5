// The floating-point unit's state, set at start-up and again after a fault.
#pragma once

// Re-initialises the x87 unit and loads the control word 0x1332.
void ResetFpu();
