#include "core/program_state.h"
#include "core/termination.h"
#include "core/termination_sequence.h"
#include "faults/fault_frame.h"
#include "platform/process.h"
#include "textfile/text_file.h"

static constexpr auto ReportStart = MakeShortText("Runtime error ");
static constexpr auto ReportAt = MakeShortText(" at ");

// "Runtime error 216 at 00000ABC" and CR LF; the first write opens StdOutput.
static void WriteReport() {
    TextWriteShort(&StdOutput, ReportStart);
    TextWriteInt(&StdOutput, ExitStatus, 0);
    TextWriteShort(&StdOutput, ReportAt);
    TextWriteHex8(&StdOutput, static_cast<UInt32>(ErrorLocation - CodeSectionStart()));
    TextWriteLineEnd(&StdOutput);
}

void RunTerminationSequence(Int32 status) {
    // The sequence runs once: from here an interrupt starts no second ending.
    EndingFrame ending;
    BeginEnding(&ending);
    ExitStatus = status;
    if (ErrorLocation != 0) {
        WriteReport();
    }
    TextClose(&StdInput);
    TextClose(&StdOutput);
    RemoveFaultFrame();
    ExitProcess(static_cast<UINT>(ExitStatus));
}
