#include "core/arguments.h"
#include "core/tokenizer.h"
#include "platform/process.h"

// Where the last search stopped: the cursor in front of token `index` of the
// command line `line`. Joining every word asks for each index in turn, and
// starting from here keeps that linear instead of re-reading every earlier
// token for each word. The command line never changes during a run.
static const char* CachedLine;
static const char* CachedCursor;
static Int32 CachedIndex;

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

void ArgumentAt(Int32 index, CountedString* out) {
    if (index == 0) {
        ModulePath(out);
        return;
    }
    if (index < 0) {
        StrRelease(out);
        return;
    }
    const char* line = GetCommandLineA();
    const char* cursor = line;
    Int32 at = 0;
    if (line == CachedLine && CachedIndex <= index) {
        cursor = CachedCursor;
        at = CachedIndex;
    }
    // Tokens in front of the one asked for are skipped without being stored.
    Int32 length = 0;
    for (; at < index; ++at) {
        cursor = ScanToken(SkipToToken(cursor), nullptr, &length);
        if (length == 0) {
            StrRelease(out);
            return;
        }
    }
    CachedLine = line;
    CachedCursor = cursor;
    CachedIndex = index;
    NextArgument(cursor, out);
}
