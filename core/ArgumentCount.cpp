/*
 * Counts the command line's arguments by walking its tokens until one comes back null.
 */
#include "core/arguments.h"
#include "core/protected_string.h"
#include "platform/process.h"

Int32 ArgumentCount() {
    ProtectedString token;
    EnterProtectedString(&token);
    // The first token, the program's name, goes uncounted.
    const char* cursor = NextArgument(GetCommandLineA(), &token.value);
    Int32 count = 0;
    for (;;) {
        cursor = NextArgument(cursor, &token.value);
        if (token.value == nullptr) {
            break;
        }
        ++count;
    }
    LeaveProtectedString(&token);
    return count;
}
