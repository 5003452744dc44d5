#include "platform/errors.h"
#include "platform/files.h"
#include "textfile/devices.h"
#include "textfile/text_file.h"

static constexpr Byte EndOfFileMark = 0x1A;

// Positions a file opened for appending: writing goes on at its end, or at
// the first end-of-file mark among its last bytes, where the file is cut.
// Returns false when a step fails, with the system's code still current.
static bool PrepareAppend(TextFileRecord* record) {
    HANDLE file = record->handle;
    DWORD size = GetFileSize(file, nullptr);
    if (size == INVALID_FILE_SIZE) {
        return false;
    }
    DWORD start = size > static_cast<DWORD>(record->bufferSize) ? size - record->bufferSize : 0;
    if (SetFilePointer(file, static_cast<LONG>(start), nullptr, FILE_BEGIN) ==
        INVALID_SET_FILE_POINTER) {
        return false;
    }
    // The tail is read into the buffer only to be scanned; bufferPos stays
    // 0, so the writes that follow overwrite it.
    DWORD count = 0;
    if (ReadFile(file, record->bufferPtr, static_cast<DWORD>(record->bufferSize), &count,
                 nullptr) != 1) {
        return false;
    }
    Int32 read = static_cast<Int32>(count);
    for (Int32 i = 0; i < read; ++i) {
        if (record->bufferPtr[i] == EndOfFileMark) {
            if (SetFilePointer(file, i - read, nullptr, FILE_END) == INVALID_SET_FILE_POINTER) {
                return false;
            }
            return SetEndOfFile(file) == 1;
        }
    }
    return true;
}

// How a mode opens a named file.
struct FileAccess {
    DWORD access;
    DWORD share;
    DWORD disposition;
};

// Installs the procedures of the record's mode and returns how a named file
// is opened in it. Appending reads the file's tail before it writes.
static FileAccess InstallProcedures(TextFileRecord* record) {
    FileAccess how;
    if (record->mode == ModeInput) {
        how = {GENERIC_READ, FILE_SHARE_WRITE, OPEN_EXISTING};
        record->transferProc = DeviceRead;
    } else if (record->mode == ModeOutput) {
        how = {GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS};
        record->transferProc = DeviceWrite;
    } else {
        how = {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING};
        record->transferProc = DeviceWrite;
    }
    record->closeProc = DeviceClose;
    record->lineFlushProc = DeviceNoOp;
    return how;
}

// A named append whose positioning fails after the file was opened closes
// the file again, so no handle is left behind in a closed record; the code
// is that of the failing step.
static Int32 OpenNamedFile(TextFileRecord* record, FileAccess how) {
    HANDLE file = CreateFileA(record->name, how.access, how.share, nullptr, how.disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        record->mode = ModeClosed;
        return static_cast<Int32>(GetLastError());
    }
    record->handle = file;
    if (record->mode == ModeAppend) {
        record->mode = ModeOutput;
        if (!PrepareAppend(record)) {
            Int32 code = static_cast<Int32>(GetLastError());
            CloseHandle(file);
            record->handle = nullptr;
            record->mode = ModeClosed;
            return code;
        }
    }
    return 0;
}

// A standard handle is never closed. A null handle (the process has none) is
// taken like any other and fails at its first write-out.
//
// An unnamed record opened for appending writes to standard output, like a
// rewrite: appending to a standard handle can only mean writing after what
// it has had, and the input handle it would otherwise take accepts no writes.
static Int32 OpenStandardHandle(TextFileRecord* record) {
    record->closeProc = DeviceNoOp;
    if (record->mode == ModeAppend) {
        record->mode = ModeOutput;
    }
    HANDLE standard =
        GetStdHandle(record->mode == ModeOutput ? STD_OUTPUT_HANDLE : STD_INPUT_HANDLE);
    if (standard == INVALID_HANDLE_VALUE) {
        record->mode = ModeClosed;
        return static_cast<Int32>(GetLastError());
    }
    record->handle = standard;
    return 0;
}

// Opens the record's file or standard handle in the mode already stored in
// the record. On failure the record is ModeClosed and the system's code is
// returned; the procedures already installed stay.
Int32 DeviceOpen(TextFileRecord* record) {
    FileAccess how = InstallProcedures(record);
    Int32 code = record->name[0] != 0 ? OpenNamedFile(record, how) : OpenStandardHandle(record);
    if (code != 0) {
        return code;
    }
    // On a console or other character device every line is written out at
    // its end.
    if (record->mode != ModeInput && GetFileType(record->handle) == FILE_TYPE_CHAR) {
        record->lineFlushProc = DeviceWrite;
    }
    return 0;
}
