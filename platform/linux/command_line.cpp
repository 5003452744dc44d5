// The raw command line: composed from the host's arguments at start, given
// out by GetCommandLineA.
#include "platform/linux/failure_point.h"
#include "platform/linux/host.h"
#include "platform/process.h"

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
    return "encoder";
}

// Appends text to the line at *length, counting past the end without writing.
void Append(const char* text, SIZE_T* length) {
    for (const char* c = text; *c != 0; ++c, ++*length) {
        if (*length < MaxCommandLine) {
            commandLine[*length] = *c;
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
        SIZE_T length;
        ComposeCommandLine(0, nullptr, &length);
    }
    return commandLine;
}
