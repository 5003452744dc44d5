/*
 * Writes a null-terminated list of strings to standard error, stopping silently at the first
 * failed write.
 */
#include "platform/files.h"
#include "tools/decode/decode.h"

namespace {

Int32 TextLength(const char* text) {
    Int32 length = 0;
    while (text[length] != 0) {
        ++length;
    }
    return length;
}

} // namespace

void DecodeComplain(const char* const* parts) {
    HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    if (errors == nullptr || errors == INVALID_HANDLE_VALUE) {
        return;
    }
    for (; *parts != nullptr; ++parts) {
        // The error code is dropped, since standard error itself has failed.
        DWORD ignored;
        if (!DecodeWriteAll(errors, *parts, TextLength(*parts), &ignored)) {
            return;
        }
    }
}
