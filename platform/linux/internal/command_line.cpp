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

// The tokenizer reads a double-quoted stretch as part of one token, so only
// arguments it would otherwise split or lose get quotes; every other
// argument passes as it stands, raw quotes included.
SIZE_T MeasureCommandLine(int argc, char* const* argv, const char* program) {
    int count = argc > 0 ? argc : 1;
    SIZE_T length = static_cast<SIZE_T>(count - 1); // the separators
    for (int i = 0; i < count; ++i) {
        const char* argument = i == 0 ? program : argv[i];
        const char* c = argument;
        while (static_cast<unsigned char>(*c) > 32) {
            ++c;
        }
        bool quoted = *c != 0 || c == argument;
        while (*c != 0) {
            ++c;
        }
        length += static_cast<SIZE_T>(c - argument) + (quoted ? 2 : 0);
    }
    return length;
}

// Each argument is copied as it stands until a byte shows that it needs
// quotes (rare: what was copied of it then moves up by one).
void ComposeCommandLine(int argc, char* const* argv, const char* program, char* line) {
    int count = argc > 0 ? argc : 1;
    char* to = line;
    for (int i = 0; i < count; ++i) {
        const char* c = i == 0 ? program : argv[i];
        if (i > 0) {
            *to++ = ' ';
        }
        char* begin = to;
        while (static_cast<unsigned char>(*c) > 32) {
            *to++ = *c++;
        }
        if (*c != 0 || to == begin) {
            for (char* p = to; p > begin; --p) {
                *p = p[-1];
            }
            *begin = '"';
            ++to;
            while (*c != 0) {
                *to++ = *c++;
            }
            *to++ = '"';
        }
    }
    *to = 0;
}
