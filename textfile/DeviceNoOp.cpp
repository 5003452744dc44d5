#include "textfile/devices.h"
#include "textfile/text_file.h"

// The line flush of a disk file and the close of a standard handle.
Int32 DeviceNoOp(TextFileRecord*) {
    return 0;
}
