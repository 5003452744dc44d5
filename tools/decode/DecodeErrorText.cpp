#include "platform/errors.h"
#include "support/bytes.h"
#include "textfile/writing.h"
#include "tools/decode/decode.h"

namespace {

struct ErrorText {
    DWORD code;
    const char* text;
};

// The codes a user meets reading a file or writing standard output. Windows
// opens no folder as a file: a folder is refused as access denied. A write
// to a pipe nobody reads fails with ERROR_NO_DATA on Windows and with
// ERROR_PIPE_NOT_CONNECTED under Wine: both are a broken pipe.
constexpr ErrorText Texts[] = {
    {ERROR_FILE_NOT_FOUND, "No such file or directory"},
    {ERROR_PATH_NOT_FOUND, "No such file or directory"},
    {ERROR_ACCESS_DENIED, "Access denied (a folder, or no permission)"},
    {ERROR_TOO_MANY_OPEN_FILES, "Too many open files"},
    {ERROR_INVALID_HANDLE, "No such handle"},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory"},
    {ERROR_GEN_FAILURE, "Input/output error"},
    {ERROR_SHARING_VIOLATION, "The file is in use by another process"},
    {ERROR_DISK_FULL, "No space left on device"},
    {ERROR_BROKEN_PIPE, "Broken pipe"},
    {ERROR_NO_DATA, "Broken pipe"},
    {ERROR_PIPE_NOT_CONNECTED, "Broken pipe"},
    {ERROR_FILENAME_EXCED_RANGE, "File name too long"},
    {ERROR_CANT_RESOLVE_FILENAME, "Too many levels of symbolic links"},
};

} // namespace

const char* DecodeErrorText(DWORD code, char* buffer) {
    for (const ErrorText& entry : Texts) {
        if (entry.code == code) {
            return entry.text;
        }
    }
    // Win32 error codes fit in 16 bits, so the code is a positive Int32.
    constexpr char Prefix[] = "system error ";
    constexpr Int32 length = sizeof Prefix - 1;
    CopyBytes(Prefix, buffer, length);
    UInt8 digits[1 + 11];
    FormatDecimal(static_cast<Int32>(code), 0, digits, 11);
    CopyBytes(digits + 1, buffer + length, digits[0]);
    buffer[length + digits[0]] = 0;
    return buffer;
}
