#include "support/bytes.h"
#include "textfile/devices.h"
#include "textfile/text_file.h"

// Binds the record to name and closes nothing: a handle it held is abandoned.
void TextAssign(TextFileRecord* record, const ShortText& name) {
    record->handle = nullptr;
    record->mode = ModeClosed;
    record->bufferSize = TextBufferSize;
    record->bufferPos = 0;
    record->bufferEnd = 0;
    record->bufferPtr = record->buffer;
    record->openProc = DeviceOpen;
    record->transferProc = nullptr;
    record->lineFlushProc = nullptr;
    record->closeProc = nullptr;
    // name holds TextNameCapacity characters and the 0 byte, so any length
    // byte fits.
    CopyBytes(name.chars, record->name, name.length);
    record->name[name.length] = 0;
}
