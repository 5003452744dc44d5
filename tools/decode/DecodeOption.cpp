/*
 * Answers --help and --version on standard output and ends the process; with any other argument it
 * returns, and the caller reads that argument as a file name.
 */
#include "platform/files.h"
#include "platform/process.h"
#include "tools/decode/decode.h"

namespace {

bool SameText(const char* a, const char* b) {
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    // Equal only if both strings end here: "--hel" against "--help" stops with 0 against 'p' and
    // fails.
    return *a == *b;
}

Int32 TextLength(const char* text) {
    Int32 length = 0;
    while (text[length] != 0) {
        ++length;
    }
    return length;
}

const char* const Usage[] = {
    "usage: decode FILE\n",
    "Writes the original text of FILE, a file that encoder wrote, to standard output.\n",
    "  --help     show this text\n",
    "  --version  show the version\n",
    "A file named --help or --version is read as ./--help or ./--version.\n",
    nullptr};

const char* const Version[] = {"decode (", ENCODER_VERSION_TEXT, ")\n", nullptr};

} // namespace

void DecodeOption(const char* argument) {
    const char* const* text;
    if (SameText(argument, "--help")) {
        text = Usage;
    } else if (SameText(argument, "--version")) {
        text = Version;
    } else {
        return;
    }
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD error = 0;
    for (; *text != nullptr; ++text) {
        // A failed write ends the process with DecodeOutputFailed, so cut-off text never exits as
        // DecodeOk.
        if (!DecodeWriteAll(output, *text, TextLength(*text), &error)) {
            ExitProcess(DecodeOutputFailed);
        }
    }
    ExitProcess(DecodeOk);
}
