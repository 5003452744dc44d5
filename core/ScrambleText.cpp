/*
 * Xors text with keys that depend only on its length, overwriting the shared GeneratorState.
 */
#include "core/file_format.h"
#include "core/generator.h"

void ScrambleText(char* text, Int32 length) {
    GeneratorState = static_cast<UInt32>(length) + SeedOffset;
    UInt8 count = static_cast<UInt8>(length);
    for (Int32 p = 0; p < count; ++p) {
        // Keys run from 128 to 255, so each byte reached changes.
        UInt32 key = DrawBelow(128) | 0x80;
        text[p] = static_cast<char>(static_cast<UInt8>(text[p]) ^ key);
    }
}
