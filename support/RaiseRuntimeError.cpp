/*
 * Masks the kind to seven bits: 0x8B ends as kind 11, number 216.
 */
#include "support/runtime_error.h"

void RaiseRuntimeError(Int32 kind, Address location) {
    TerminateAt(RuntimeErrorNumber(kind & 0x7F), location);
}
