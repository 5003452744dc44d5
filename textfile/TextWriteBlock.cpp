#include "support/bytes.h"
#include "textfile/text_file.h"
#include "textfile/writing.h"

// A block that fills the buffer is written out at once; a buffer already
// full is written out first, even by a block of 0 bytes.
void TextWriteBlock(TextFileRecord* record, const void* bytes, Int32 count) {
    if (!TextOutputGate(record)) {
        return;
    }
    const Byte* from = static_cast<const Byte*>(bytes);
    for (;;) {
        Int32 free = record->bufferSize - record->bufferPos;
        if (free > count) {
            CopyBytes(from, record->bufferPtr + record->bufferPos, count);
            record->bufferPos += count;
            return;
        }
        CopyBytes(from, record->bufferPtr + record->bufferPos, free);
        record->bufferPos = record->bufferSize;
        from += free;
        count -= free;
        Int32 result = record->transferProc(record);
        if (result != 0) {
            PendingIoError = result;
            return; // the rest of the block is dropped
        }
    }
}
