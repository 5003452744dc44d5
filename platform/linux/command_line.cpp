// The raw command line: composed from the host's arguments at start, given
// out by GetCommandLineA.
#include "platform/linux/failure_point.h"
#include "platform/linux/host.h"
#include "platform/process.h"

#include <limits.h>

namespace {

char commandLine[MaxCommandLine + 1];
bool composed;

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

// Appends text to the line at *length, counting past the end without writing.
void Append(const char* text, size_t* length) {
    for (const char* c = text; *c != 0; ++c, ++*length) {
        if (*length < MaxCommandLine) {
            commandLine[*length] = *c;
        }
    }
}

} // namespace

bool ComposeCommandLine(int argc, char* const* argv, size_t* length) {
    static char programPath[PATH_MAX];
    const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : nullptr;
    if (program == nullptr) {
        program = ExecutablePath(programPath, sizeof programPath) >= 0 ? programPath : "encoder";
    }
    *length = 0;
    for (int i = 0; i < (argc > 0 ? argc : 1); ++i) {
        const char* argument = i == 0 ? program : argv[i];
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
        commandLine[0] = 0;
        return false;
    }
    commandLine[*length] = 0;
    composed = true;
    return true;
}

extern "C" LPSTR WINAPI GetCommandLineA(void) {
    FailureDue("GetCommandLineA"); // counted; the function has no failure value
    if (!composed) {
        // No host entry ran (a test host): the program's own path alone.
        size_t length;
        ComposeCommandLine(0, nullptr, &length);
    }
    return commandLine;
}
