#include "textfile/text_file.h"

// A null string writes no characters but still passes the output gate.
void TextWriteString(TextFileRecord* record, CountedString s, Int32 width) {
    Int32 length = StrLength(s);
    if (width > length) {
        TextWriteSpaces(record, width - length);
    }
    TextWriteBlock(record, s, length);
}
