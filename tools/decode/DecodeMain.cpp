// decode FILE (or --help, --version): writes the original text of one of the encoder's files to
// standard output, byte for byte. A file that is not in the format gets one
// line on standard error and no output at all. The argument is read from
// the raw command line with the encoder's own tokenizer, so a name is
// quoted the same way for both programs.
#include "core/tokenizer.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "tools/decode/decode.h"

namespace {

[[noreturn]] void Finish(DecodeStatus status) {
    ExitProcess(static_cast<UINT>(status));
}

// The one argument after the program's own token, in a block from
// LocalAlloc; null when there is not exactly one, or (*noMemory set) when
// there is no memory for it.
char* FileArgument(bool* noMemory) {
    *noMemory = false;
    Int32 length = 0;
    const char* cursor = ScanToken(SkipToToken(GetCommandLineA()), nullptr, 0, &length);
    const char* start = SkipToToken(cursor);
    cursor = ScanToken(start, nullptr, 0, &length);
    Int32 extra = 0;
    ScanToken(SkipToToken(cursor), nullptr, 0, &extra);
    if (length == 0 || extra != 0) {
        return nullptr;
    }
    char* name = static_cast<char*>(LocalAlloc(LMEM_FIXED, static_cast<SIZE_T>(length) + 1));
    if (name == nullptr) {
        *noMemory = true;
        return nullptr;
    }
    ScanToken(start, name, length, &length);
    name[length] = 0;
    return name;
}

} // namespace

void DecodeMain() {
    bool noMemory;
    char* name = FileArgument(&noMemory);
    char number[32];
    if (noMemory) {
        const char* const message[] = {
            "decode: cannot read: ", DecodeErrorText(ERROR_NOT_ENOUGH_MEMORY, number), "\n",
            nullptr};
        DecodeComplain(message);
        Finish(DecodeUnreadable);
    }
    if (name == nullptr) {
        const char* const usage[] = {"decode: usage: decode FILE\n", nullptr};
        DecodeComplain(usage);
        Finish(DecodeUsage);
    }
    DecodeOption(name);
    Int32 size = 0;
    DWORD error = 0;
    char* file = DecodeReadFile(name, &size, &error);
    if (file == nullptr) {
        const char* const message[] = {
            "decode: ", name, ": cannot read: ", DecodeErrorText(error, number), "\n", nullptr};
        DecodeComplain(message);
        Finish(DecodeUnreadable);
    }
    const char* problem = DecodeFileContent(file, size);
    if (problem != nullptr) {
        const char* const message[] = {
            "decode: ", name, ": not an encoder file: ", problem, "\n", nullptr};
        DecodeComplain(message);
        Finish(DecodeNotInFormat);
    }
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!DecodeWriteAll(output, file + 3, size - 5, &error)) {
        const char* const message[] = {"decode: cannot write standard output: ",
                                       DecodeErrorText(error, number), "\n", nullptr};
        DecodeComplain(message);
        Finish(DecodeOutputFailed);
    }
    Finish(DecodeOk);
}
