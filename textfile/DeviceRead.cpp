#include "platform/errors.h"
#include "platform/files.h"
#include "textfile/devices.h"
#include "textfile/text_file.h"

// Fills the buffer from the start with at most one buffer's worth.
Int32 DeviceRead(TextFileRecord* record) {
    record->bufferPos = 0;
    record->bufferEnd = 0;
    DWORD count = 0;
    BOOL ok = ReadFile(record->handle, record->bufferPtr, static_cast<DWORD>(record->bufferSize),
                       &count, nullptr);
    record->bufferEnd = static_cast<Int32>(count);
    if (!ok) {
        return static_cast<Int32>(GetLastError());
    }
    return 0;
}
