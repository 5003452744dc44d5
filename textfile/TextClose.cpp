#include "textfile/text_file.h"

void TextClose(TextFileRecord* record) {
    Int32 result;
    if (record->mode == ModeInput) {
        result = record->closeProc(record);
    } else if (record->mode == ModeOutput || record->mode == ModeAppend) {
        // A failed write-out keeps the handle open: the record stays in its
        // mode rather than pretending the data reached the file.
        result = record->transferProc(record);
        if (result == 0) {
            result = record->closeProc(record);
        }
    } else {
        // Termination closes StdInput whether or not it was ever opened.
        if (record != &StdInput) {
            PendingIoError = IoNotOpen;
        }
        return;
    }
    if (result != 0) {
        PendingIoError = result;
    }
}
