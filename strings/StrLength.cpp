/*
 * Reads the length stored in the header, without scanning; null counts as empty.
 */
#include "strings/counted_string.h"

Int32 StrLength(CountedString value) {
    return value == nullptr ? 0 : StrHeaderOf(value)->length;
}
