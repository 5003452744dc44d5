// The raw command line, composed from the host's arguments at start.
#include "platform/linux/internal/command_line.h"

#include "platform/linux/internal/environment.h"
#include "platform/linux/internal/executable_path.h"
#include "platform/process.h"

char ComposedCommandLine[MaxCommandLine + 1];
bool CommandLineComposed;
const char* ProgramName;

namespace {

// The tokenizer reads a double-quoted stretch as part of one token, so only
// arguments it would otherwise split or lose get quotes; every other
// argument passes as it stands, raw quotes included.
bool NeedsQuotes(const char* argument) {
    if (*argument == 0) {
        return true;
    }
    for (const char* c = argument; *c != 0; ++c) {
        if (static_cast<unsigned char>(*c) <= 32) {
            return true;
        }
    }
    return false;
}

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

const char* ProgramToken(int argc, char* const* argv) {
    if (argc > 0 && IsOneToken(argv[0])) {
        return argv[0];
    }
    if (IsOneToken(ExecutableName)) {
        return ExecutableName;
    }
    static char path[4096];
    if (ExecutablePath(path, sizeof path) >= 0 && IsOneToken(path)) {
        return path;
    }
    // The name the program's build gave it; a host the layer did not start
    // (a test program) has none, and a token of its own.
    return ProgramName != nullptr ? ProgramName : "program";
}

// Appends text to the line at *length, counting past the end without writing.
void Append(const char* text, SIZE_T* length) {
    for (const char* c = text; *c != 0; ++c, ++*length) {
        if (*length < MaxCommandLine) {
            ComposedCommandLine[*length] = *c;
        }
    }
}

} // namespace

bool ComposeCommandLine(int argc, char* const* argv, SIZE_T* length) {
    *length = 0;
    for (int i = 0; i < (argc > 0 ? argc : 1); ++i) {
        const char* argument = i == 0 ? ProgramToken(argc, argv) : argv[i];
        if (i > 0) {
            Append(" ", length);
        }
        bool quoted = NeedsQuotes(argument);
        if (quoted) {
            Append("\"", length);
        }
        Append(argument, length);
        if (quoted) {
            Append("\"", length);
        }
    }
    if (*length > MaxCommandLine) {
        ComposedCommandLine[0] = 0;
        return false;
    }
    ComposedCommandLine[*length] = 0;
    CommandLineComposed = true;
    return true;
}
