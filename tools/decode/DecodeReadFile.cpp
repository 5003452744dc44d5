#include "platform/errors.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "tools/decode/decode.h"

namespace {

char* Fail(HANDLE file, char* buffer, DWORD code, DWORD* error) {
    if (buffer != nullptr) {
        LocalFree(buffer);
    }
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    *error = code;
    return nullptr;
}

} // namespace

char* DecodeReadFile(const char* name, Int32* size, DWORD* error) {
    HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return Fail(file, nullptr, GetLastError(), error);
    }
    // A file that fills the buffer is larger than any the encoder writes;
    // the rest of it, or of an endless input, is never read.
    constexpr Int32 Capacity = DecodeReadLimit;
    char* buffer = static_cast<char*>(LocalAlloc(LMEM_FIXED, static_cast<SIZE_T>(Capacity)));
    if (buffer == nullptr) {
        return Fail(file, nullptr, ERROR_NOT_ENOUGH_MEMORY, error);
    }
    Int32 used = 0;
    while (used < Capacity) {
        DWORD got = 0;
        if (!ReadFile(file, buffer + used, static_cast<DWORD>(Capacity - used), &got, nullptr)) {
            // The end of a pipe is the end of its data, not a failure.
            DWORD code = GetLastError();
            if (code == ERROR_BROKEN_PIPE) {
                break;
            }
            return Fail(file, buffer, code, error);
        }
        if (got == 0) {
            break;
        }
        used += static_cast<Int32>(got);
    }
    CloseHandle(file);
    *size = used;
    return buffer;
}
