#include "core/arguments.h"
#include "core/tokenizer.h"
#include "platform/process.h"

static void ModulePath(CountedString* out) {
    constexpr DWORD PathCapacity = 261;
    char path[PathCapacity];
    DWORD length = GetModuleFileNameA(nullptr, path, PathCapacity);
    // A truncated path comes back as the buffer's size, terminator included.
    if (length >= PathCapacity) {
        length = PathCapacity - 1;
    }
    StrFromChars(out, path, static_cast<Int32>(length));
}

// The line is read from its start at every call, as it is then: nothing of
// an earlier call is kept. Reading every argument in turn walks the tokens
// itself (see JoinWords) instead of asking for each index.
void ArgumentAt(Int32 index, CountedString* out) {
    if (index == 0) {
        ModulePath(out);
        return;
    }
    if (index < 0) {
        StrRelease(out);
        return;
    }
    NextArgument(SkipTokens(GetCommandLineA(), index), out);
}
