#include "support/bytes.h"

void FillBytes(void* destination, Int32 count, Byte value) {
    Byte* to = static_cast<Byte*>(destination);
    for (Int32 i = 0; i < count; ++i) {
        to[i] = value;
    }
}
