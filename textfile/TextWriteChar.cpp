#include "textfile/text_file.h"
#include "textfile/writing.h"

// A buffer that characters fill stays unwritten until the next write of any
// kind, or a flush or close, writes it out.
void TextWriteChar(TextFileRecord* record, char c) {
    if (!TextOutputGate(record)) {
        return;
    }
    while (record->bufferPos >= record->bufferSize) {
        Int32 result = record->transferProc(record);
        if (result != 0) {
            PendingIoError = result;
            return; // the character is dropped
        }
    }
    record->bufferPtr[record->bufferPos] = static_cast<Byte>(c);
    ++record->bufferPos;
}
