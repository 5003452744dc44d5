#include "textfile/text_file.h"

static constexpr char HexDigits[] = "0123456789ABCDEF";

// Exactly eight upper-case digits, the most significant first.
void TextWriteHex8(TextFileRecord* record, UInt32 value) {
    HexText text;
    text.length = 8;
    for (Int32 i = 7; i >= 0; --i) {
        text.chars[i] = HexDigits[value & 0xF];
        value >>= 4;
    }
    TextWriteShort(record, text);
}
