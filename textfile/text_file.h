// Buffered text files of 8-bit characters over operating-system handles.
// No operation returns an error: a failing step records its code in
// PendingIoError and the operation goes on with its next step.
#pragma once

#include "platform/win32_types.h"
#include "strings/counted_string.h"
#include "strings/short_text.h"
#include "support/types.h"

constexpr UInt32 ModeClosed = 0xD7B0;
constexpr UInt32 ModeInput = 0xD7B1;
constexpr UInt32 ModeOutput = 0xD7B2;
constexpr UInt32 ModeAppend = 0xD7B3;

constexpr Int32 TextBufferSize = 128;
constexpr Int32 TextNameCapacity = 255; // characters of a name, before its 0 byte

// Codes of this layer's own; all others are the operating system's.
constexpr Int32 IoNotAssigned = 102;
constexpr Int32 IoNotOpen = 103;
constexpr Int32 IoNotOpenForOutput = 105;

struct TextFileRecord;

// A device procedure: 0 for success, else the operating system's error code.
typedef Int32 (*TextProc)(TextFileRecord* record);

struct TextFileRecord {
    HANDLE handle;
    UInt32 mode;
    Int32 bufferSize;
    Int32 bufferPos; // output: bytes waiting; input: read position
    Int32 bufferEnd; // input: bytes valid
    Byte* bufferPtr; // designates buffer; all transfers go through it
    TextProc openProc;
    TextProc transferProc;
    TextProc lineFlushProc;
    TextProc closeProc;
    Byte userData[32];               // never touched by this layer
    char name[TextNameCapacity + 1]; // 0-terminated; empty means a standard handle
    Byte buffer[TextBufferSize];
};

// The code of the last I/O failure; 0 after start-up, never cleared.
extern Int32 PendingIoError;
extern TextFileRecord StdInput;
extern TextFileRecord StdOutput;

// Binding and state.
void TextAssign(TextFileRecord* record, const ShortText& name);
void TextOpen(TextFileRecord* record, UInt32 mode);
inline void TextReset(TextFileRecord* record) {
    TextOpen(record, ModeInput);
}
inline void TextRewrite(TextFileRecord* record) {
    TextOpen(record, ModeOutput);
}
inline void TextAppend(TextFileRecord* record) {
    TextOpen(record, ModeAppend);
}
void TextFlush(TextFileRecord* record);
void TextClose(TextFileRecord* record);

// Writing.
void TextWriteBlock(TextFileRecord* record, const void* bytes, Int32 count);
void TextWriteSpaces(TextFileRecord* record, Int32 count);
void TextWriteChar(TextFileRecord* record, char c);
void TextWritePadded(TextFileRecord* record, const UInt8* text, Int32 width);
void TextWriteInt(TextFileRecord* record, Int32 value, Int32 width);
void TextWriteHex8(TextFileRecord* record, UInt32 value);
void TextWriteString(TextFileRecord* record, CountedString s, Int32 width);
void TextWriteLineEnd(TextFileRecord* record);

template <Int32 Capacity>
inline void TextWritePadded(TextFileRecord* record, const ShortTextOf<Capacity>& s, Int32 width) {
    TextWritePadded(record, &s.length, width);
}
template <Int32 Capacity>
inline void TextWriteShort(TextFileRecord* record, const ShortTextOf<Capacity>& s) {
    TextWritePadded(record, &s.length, 0);
}
