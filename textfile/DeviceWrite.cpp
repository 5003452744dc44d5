#include "platform/errors.h"
#include "platform/files.h"
#include "textfile/devices.h"
#include "textfile/text_file.h"

// Writes out the waiting bytes. The buffer is emptied before the write, so
// a failed write drops its bytes instead of offering them again.
Int32 DeviceWrite(TextFileRecord* record) {
    Int32 count = record->bufferPos;
    if (count > 0) {
        record->bufferPos = 0;
        DWORD written;
        if (!WriteFile(record->handle, record->bufferPtr, static_cast<DWORD>(count), &written,
                       nullptr)) {
            return static_cast<Int32>(GetLastError());
        }
    }
    return 0;
}
