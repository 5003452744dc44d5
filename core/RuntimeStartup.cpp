#include "core/generator.h"
#include "core/program_state.h"
#include "heap/heap.h"
#include "support/fpu.h"
#include "textfile/text_file.h"

void RuntimeStartup() {
    ExitStatus = 0;
    ErrorLocation = 0;
    PendingIoError = 0;
    GeneratorState = 0;
    HeapStartup();
    ResetFpu();
    // The empty name binds the records to the process's standard handles.
    static constexpr ShortText StandardName{};
    TextAssign(&StdInput, StandardName);
    TextAssign(&StdOutput, StandardName);
}
