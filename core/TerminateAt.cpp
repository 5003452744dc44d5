/*
 * Stores the location before the shared sequence, which reports when it is nonzero.
 */
#include "core/program_state.h"
#include "core/termination.h"
#include "core/termination_sequence.h"

void TerminateAt(Int32 number, Address location) {
    ErrorLocation = location;
    RunTerminationSequence(number);
}
