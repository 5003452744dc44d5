// The raw command line, composed from the host's arguments at start.
#include "platform/linux/internal/command_line.h"

#include "platform/linux/internal/environment.h"
#include "platform/linux/internal/executable_path.h"
#include "platform/process.h"

const char* CommandLine;
const char* ProgramName;

namespace {

// The program's own token must stay one token: an empty one would vanish
// (the next argument would pass for it) and a double quote would start a
// quoted run that ends or swallows it.
bool IsOneToken(const char* program) {
    if (program == nullptr || *program == 0) {
        return false;
    }
    for (const char* c = program; *c != 0; ++c) {
        if (*c == '"') {
            return false;
        }
    }
    return true;
}

} // namespace

const char* ProgramToken(int argc, char* const* argv) {
    if (argc > 0 && IsOneToken(argv[0])) {
        return argv[0];
    }
    if (IsOneToken(ExecutableName)) {
        return ExecutableName;
    }
    [[gnu::section(".bss.table")]] static char path[4096];
    if (ExecutablePath(path, sizeof path) >= 0 && IsOneToken(path)) {
        return path;
    }
    // The name the program's build gave it; a host the layer did not start
    // (a test program) has none, and a token of its own.
    return ProgramName != nullptr ? ProgramName : "program";
}

namespace {

// The length of an argument, and whether it needs quotes: the tokenizer
// reads a double-quoted stretch as part of one token, so only arguments it
// would otherwise split or lose get them; every other argument passes as it
// stands, raw quotes included.
SIZE_T Measure(const char* argument, bool* quoted) {
    const char* c = argument;
    while (static_cast<unsigned char>(*c) > 32) {
        ++c;
    }
    *quoted = *c != 0 || c == argument;
    while (*c != 0) {
        ++c;
    }
    return static_cast<SIZE_T>(c - argument);
}

} // namespace

// Each argument is measured, and where the line has room for it and the
// terminating NUL, copied.
SIZE_T ComposeCommandLine(int argc, char* const* argv, const char* program, char* line,
                          SIZE_T capacity) {
    SIZE_T length = 0;
    for (int i = 0; i < (argc > 0 ? argc : 1); ++i) {
        const char* argument = i == 0 ? program : argv[i];
        bool quoted;
        SIZE_T size = Measure(argument, &quoted);
        SIZE_T end = length + (i > 0) + quoted + size + quoted;
        if (end < capacity) {
            char* to = line + length;
            if (i > 0) {
                *to++ = ' ';
            }
            if (quoted) {
                *to++ = '"';
            }
            for (SIZE_T k = 0; k < size; ++k) {
                to[k] = argument[k];
            }
            if (quoted) {
                to[size] = '"';
            }
        }
        length = end;
    }
    if (length < capacity) {
        line[length] = 0;
    }
    return length;
}
