#include "textfile/text_file.h"
#include "textfile/writing.h"

// The magnitude is taken as unsigned, so the most negative value keeps all
// its digits. The text, padding included, is held to capacity (at most 255):
// a capacity of 11 or more holds every value whole; a smaller one keeps the
// leading characters, and none leaves the text empty.
void FormatDecimal(Int32 value, Int32 width, UInt8* dest, Int32 capacity) {
    if (capacity > 255) {
        capacity = 255;
    } else if (capacity < 0) {
        capacity = 0;
    }
    char digits[11];
    Int32 count = 0;
    UInt32 magnitude = value < 0 ? 0u - static_cast<UInt32>(value) : static_cast<UInt32>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        digits[count++] = '-';
    }
    Int32 length = width > count ? width : count;
    if (length > capacity) {
        length = capacity;
    }
    dest[0] = static_cast<UInt8>(length);
    Int32 pos = 1;
    for (Int32 spaces = length - count; spaces > 0; --spaces) {
        dest[pos++] = ' ';
    }
    // digits holds the characters last first.
    while (pos <= length) {
        dest[pos++] = static_cast<UInt8>(digits[--count]);
    }
}
