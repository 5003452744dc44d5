#include "platform/errors.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "support/bytes.h"
#include "tools/decode/decode.h"

namespace {

// The buffer starts at 64 KiB, more than any file the encoder writes from a
// command line, and doubles as needed up to 1 GiB.
constexpr Int32 FirstCapacity = 1 << 16;
constexpr Int32 LargestCapacity = 1 << 30;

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

// A buffer twice the size holding the size bytes of the old one, which is
// released; null (the old one kept) when there is no memory for it.
char* Grow(char* buffer, Int32 size) {
    char* larger = static_cast<char*>(LocalAlloc(LMEM_FIXED, static_cast<SIZE_T>(size) * 2));
    if (larger == nullptr) {
        return nullptr;
    }
    CopyBytes(buffer, larger, size);
    LocalFree(buffer);
    return larger;
}

} // namespace

char* DecodeReadFile(const char* name, Int32* size, DWORD* error) {
    HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return Fail(file, nullptr, GetLastError(), error);
    }
    Int32 capacity = FirstCapacity;
    char* buffer = static_cast<char*>(LocalAlloc(LMEM_FIXED, static_cast<SIZE_T>(capacity)));
    if (buffer == nullptr) {
        return Fail(file, nullptr, ERROR_NOT_ENOUGH_MEMORY, error);
    }
    Int32 used = 0;
    for (;;) {
        if (used == capacity) {
            char* larger = capacity < LargestCapacity ? Grow(buffer, capacity) : nullptr;
            if (larger == nullptr) {
                return Fail(file, buffer, ERROR_NOT_ENOUGH_MEMORY, error);
            }
            buffer = larger;
            capacity *= 2;
        }
        DWORD got = 0;
        if (!ReadFile(file, buffer + used, static_cast<DWORD>(capacity - used), &got, nullptr)) {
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
