/*
 * Sends an output record's waiting bytes through its transferProc; an input record is left
 * untouched, without error.
 */
#include "textfile/text_file.h"

void TextFlush(TextFileRecord* record) {
    if (record->mode == ModeOutput) {
        Int32 result = record->transferProc(record);
        if (result != 0) {
            PendingIoError = result;
        }
    } else if (record->mode != ModeInput) {
        PendingIoError = IoNotOpen;
    }
}
