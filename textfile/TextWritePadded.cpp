#include "textfile/text_file.h"

// text starts with its length byte. Comparing width with the length, rather
// than subtracting, keeps a very negative width from overflowing.
void TextWritePadded(TextFileRecord* record, const UInt8* text, Int32 width) {
    Int32 length = text[0];
    if (width > length) {
        TextWriteSpaces(record, width - length);
    }
    TextWriteBlock(record, text + 1, length);
}
