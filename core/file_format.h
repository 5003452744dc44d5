// The encoder's file, as the encoder writes it and decode reads it back: the
// tag line, then the scrambled text line, each ended by CR LF.
#pragma once

#include "platform/process.h"
#include "support/types.h"

// The whole first line, before its line end.
constexpr char FormatTag = '2';
// What ends each of the two lines.
constexpr char LineEndFirst = '\r';
constexpr char LineEndSecond = '\n';
constexpr Int32 LineEndLength = 2;
// The bytes around the text line: the tag and both line ends.
constexpr Int32 FormatOverhead = 1 + 2 * LineEndLength;
// The largest file the encoder writes: its text comes from the command line
// and is never longer than the whole of it.
constexpr Int32 LargestFileSize = static_cast<Int32>(MaxCommandLine) + FormatOverhead;

// Added to the text's length to seed the generator.
constexpr UInt32 SeedOffset = 7;

// Scrambles the first length mod 256 bytes of text (the counter is 8 bits
// wide) with keys drawn from the generator seeded with length + SeedOffset.
// Each key is xored in, so the same call undoes it.
void ScrambleText(char* text, Int32 length);
