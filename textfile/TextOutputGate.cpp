#include "textfile/text_file.h"
#include "textfile/writing.h"

// StdOutput opens itself on its first write, and tries again at every later
// write while it cannot be opened.
bool TextOutputGate(TextFileRecord* record) {
    if (record->mode == ModeOutput) {
        return true;
    }
    if (record == &StdOutput) {
        TextRewrite(&StdOutput);
        if (StdOutput.mode == ModeOutput) {
            return true;
        }
    }
    PendingIoError = IoNotOpenForOutput;
    return false;
}
