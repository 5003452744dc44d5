// The Win32 file type of a host file mode.
#include "platform/linux/internal/file_type.h"

#include "platform/files.h"
#include "platform/linux/kernel/files.h"

DWORD FileTypeOfMode(unsigned mode) {
    switch (mode & kernel::ModeTypeMask) {
    case kernel::ModeCharacter:
        return FILE_TYPE_CHAR;
    case kernel::ModePipe:
    case kernel::ModeSocket:
        return FILE_TYPE_PIPE;
    default:
        return FILE_TYPE_DISK;
    }
}
