#include "platform/errors.h"
#include "platform/files.h"
#include "textfile/devices.h"
#include "textfile/text_file.h"

// The record is closed even when the system refuses to close the handle.
Int32 DeviceClose(TextFileRecord* record) {
    record->mode = ModeClosed;
    if (CloseHandle(record->handle) == 1) {
        return 0;
    }
    return static_cast<Int32>(GetLastError());
}
