#include "textfile/text_file.h"

void TextOpen(TextFileRecord* record, UInt32 mode) {
    if (record->mode != ModeClosed) {
        // A mode outside the four values means the record was never bound:
        // its procedure slots hold nothing that may be called.
        if (record->mode < ModeInput || record->mode > ModeAppend) {
            PendingIoError = IoNotAssigned;
            return;
        }
        TextClose(record);
    }
    // The open runs whatever the close reported; when the close's write-out
    // failed, the old handle stays open and the new one replaces it.
    record->mode = mode;
    Int32 result = record->openProc(record);
    if (result != 0) {
        PendingIoError = result;
    }
}
