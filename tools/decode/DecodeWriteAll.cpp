/*
 * Loops over WriteFile until the whole buffer is out, stopping at the first failure; bytes already
 * written stay written.
 */
#include "platform/errors.h"
#include "platform/files.h"
#include "tools/decode/decode.h"

bool DecodeWriteAll(HANDLE handle, const char* bytes, Int32 count, DWORD* error) {
    Int32 done = 0;
    while (done < count) {
        DWORD written = 0;
        // The loop condition keeps count - done positive, so the cast cannot wrap: after 4 of 10
        // bytes, 6 are offered.
        if (!WriteFile(handle, bytes + done, static_cast<DWORD>(count - done), &written, nullptr)) {
            *error = GetLastError();
            return false;
        }
        if (written == 0) {
            // Nothing moved and no error: the device takes no more.
            *error = ERROR_DISK_FULL;
            return false;
        }
        done += static_cast<Int32>(written);
    }
    // Also reached with no write when count is zero or less; *error is left unset.
    return true;
}
