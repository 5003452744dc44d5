#include "textfile/text_file.h"
#include "textfile/writing.h"

// Widths above a NumberText's capacity are padded by TextWritePadded
// instead, through TextWriteSpaces.
void TextWriteInt(TextFileRecord* record, Int32 value, Int32 width) {
    NumberText text;
    constexpr Int32 capacity = sizeof(text.chars);
    FormatDecimal(value, width <= capacity ? width : 0, &text.length, capacity);
    TextWritePadded(record, text, width);
}
