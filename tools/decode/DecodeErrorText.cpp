#include "platform/errors.h"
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
};

} // namespace

const char* DecodeErrorText(DWORD code, char* buffer) {
    for (const ErrorText& entry : Texts) {
        if (entry.code == code) {
            return entry.text;
        }
    }
    constexpr char Prefix[] = "system error ";
    Int32 length = 0;
    for (; Prefix[length] != 0; ++length) {
        buffer[length] = Prefix[length];
    }
    char digits[10];
    Int32 count = 0;
    do {
        digits[count++] = static_cast<char>('0' + code % 10);
        code /= 10;
    } while (code != 0);
    while (count > 0) {
        buffer[length++] = digits[--count];
    }
    buffer[length] = 0;
    return buffer;
}
