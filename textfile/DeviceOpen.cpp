#include "platform/errors.h"
#include "platform/files.h"
#include "textfile/text_file.h"

namespace {

constexpr Byte EndOfFileMark = 0x1A;

// Positions a file opened for appending: writing goes on at its end, or at
// the first end-of-file mark among its last bytes, where the file is cut.
// Returns false when a step fails, with the system's code still current.
bool PrepareAppend(TextFileRecord* record) {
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

} // namespace

// Opens the record's file or standard handle in the mode already stored in
// the record. On failure the record is ModeClosed and the system's code is
// returned; the procedures already installed stay.
//
// An unnamed record opened for appending writes to standard output, like a
// rewrite: appending to a standard handle can only mean writing after what
// it has had, and the input handle it would otherwise take accepts no writes.
//
// A named append whose positioning fails after the file was opened closes
// the file again, so no handle is left behind in a closed record; the code
// is that of the failing step.
Int32 DeviceOpen(TextFileRecord* record) {
    DWORD access;
    DWORD share;
    DWORD disposition;
    if (record->mode == ModeInput) {
        access = GENERIC_READ;
        share = FILE_SHARE_WRITE;
        disposition = OPEN_EXISTING;
        record->transferProc = DeviceRead;
    } else if (record->mode == ModeOutput) {
        access = GENERIC_WRITE;
        share = FILE_SHARE_READ;
        disposition = CREATE_ALWAYS;
        record->transferProc = DeviceWrite;
    } else {
        access = GENERIC_READ | GENERIC_WRITE;
        share = FILE_SHARE_READ;
        disposition = OPEN_EXISTING;
        record->transferProc = DeviceWrite;
    }
    record->closeProc = DeviceClose;
    record->lineFlushProc = DeviceNoOp;

    if (record->name[0] != 0) {
        HANDLE file = CreateFileA(record->name, access, share, nullptr, disposition,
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
    } else {
        // A standard handle is never closed. A null handle (the process has
        // none) is taken like any other and fails at its first write-out.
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
    }

    // On a console or other character device every line is written out at
    // its end.
    if (record->mode != ModeInput && GetFileType(record->handle) == FILE_TYPE_CHAR) {
        record->lineFlushProc = DeviceWrite;
    }
    return 0;
}
