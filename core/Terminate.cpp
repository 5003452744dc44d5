/*
 * Ends the run without a report: ErrorLocation is cleared before the shared sequence starts.
 */
#include "core/program_state.h"
#include "core/termination.h"
#include "core/termination_sequence.h"

void Terminate(Int32 status) {
    ErrorLocation = 0;
    RunTerminationSequence(status);
}
