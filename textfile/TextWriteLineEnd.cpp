#include "textfile/text_file.h"

static constexpr char LineEnd[2] = {0x0D, 0x0A};

void TextWriteLineEnd(TextFileRecord* record) {
    TextWriteBlock(record, LineEnd, 2);
    // The line flush writes a console's line out at once; on a disk file it
    // does nothing.
    if (record->mode == ModeOutput) {
        Int32 result = record->lineFlushProc(record);
        if (result != 0) {
            PendingIoError = result;
        }
    }
}
