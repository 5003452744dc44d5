#include "support/fpu.h"
#include "support/types.h"

// 64-bit precision, round to nearest; invalid operation, zero divide and
// overflow raise exceptions, denormal, underflow and precision do not.
static constexpr UInt16 FpuControlWord = 0x1332;

void ResetFpu() {
    UInt16 control = FpuControlWord;
    asm volatile("fninit\n\tfldcw %0" : : "m"(control));
}
