// Small text and byte helpers of the Linux layer, which links no C library.
// The layer is below the runtime and may not call the runtime's own
// (support/bytes.h, textfile's DecimalDigits); memcpy and memset are for the
// copies the compiler writes (compiler_support/). So the layer keeps this
// one copy of its own, under names of its own.
#pragma once

#include "platform/win32_types.h"

inline SIZE_T TextLength(const char* text) {
    SIZE_T n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

inline bool SameText(const char* a, const char* b) {
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

inline void CopyBlock(void* to, const void* from, SIZE_T count) {
    char* out = static_cast<char*>(to);
    const char* in = static_cast<const char*>(from);
    for (SIZE_T i = 0; i < count; ++i) {
        out[i] = in[i];
    }
}

// Writes value in decimal at out, which has room for 10 digits; returns the
// count written.
inline SIZE_T DecimalDigits(unsigned long value, char* out) {
    char digits[10];
    SIZE_T n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (SIZE_T i = 0; i < n; ++i) {
        out[i] = digits[n - 1 - i];
    }
    return n;
}
