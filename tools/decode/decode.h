// decode: reads the encoder's two-line files back (the tag line "2", the
// scrambled text line, each ended by CR LF). A program of its own over the
// same Win32 layer as the encoder, entered at DecodeMain on both platforms;
// the scramble is undone with the encoder's generator and seed offset
// (core/file_format.h).
#pragma once

#include "core/file_format.h"
#include "platform/win32_types.h"
#include "support/types.h"

// Exit statuses of the decode program.
enum DecodeStatus {
    DecodeOk = 0,
    DecodeUsage = 1,       // not exactly one argument
    DecodeUnreadable = 2,  // the file could not be opened or read
    DecodeNotInFormat = 3, // the file is not one the encoder writes
    DecodeOutputFailed = 4 // standard output could not be written
};

// The process entry: decode FILE. Never returns.
extern "C" [[noreturn]] void DecodeMain(void);

// Checks the size and layout of a whole file of size bytes and, when it is the
// encoder's, undoes the scramble in place: the text is then the size - 5
// bytes from file + 3. Returns null for such a file, else what is wrong with
// it (and the file's bytes are then of no use).
const char* DecodeFileContent(char* file, Int32 size);

// The most bytes decode reads of a file: one more than the largest file the
// encoder writes, so that a larger file (or an endless input) shows itself
// without being read any further.
constexpr Int32 DecodeReadLimit = LargestFileSize + 1;

// The content of the named file, up to DecodeReadLimit bytes, in a block
// from LocalAlloc that the caller releases, with its size in *size. Null
// when the file cannot be opened or read, the Win32 error code in *error.
char* DecodeReadFile(const char* name, Int32* size, DWORD* error);

// Writes count bytes to a handle, carrying on after a partial write. False
// with the Win32 error code in *error when not every byte went out.
bool DecodeWriteAll(HANDLE handle, const char* bytes, Int32 count, DWORD* error);

// Writes the zero-ended texts one after the other to standard error; a null
// ends the list. Failures are not reported anywhere: there is no other place.
void DecodeComplain(const char* const* parts);

// When the argument is --help or --version, writes the usage or the version
// to standard output and ends the process (status 0, or DecodeOutputFailed
// when it cannot be written); otherwise returns. A file of either name is
// reached as ./--help.
void DecodeOption(const char* argument);

// What a Win32 error code means, for the one line on standard error. Codes
// without a text of their own come out as "system error N", in the given
// buffer of at least 32 bytes.
const char* DecodeErrorText(DWORD code, char* buffer);
