// Fixed-capacity text: one length byte, then at most Capacity characters.
#pragma once

#include "strings/counted_string.h"
#include "support/types.h"

template <Int32 Capacity> struct ShortTextOf {
    static_assert(Capacity >= 1 && Capacity <= 255);
    UInt8 length;
    char chars[Capacity];
};

using ShortText = ShortTextOf<255>; // file names
using NumberText = ShortTextOf<31>; // a formatted number
using HexText = ShortTextOf<8>;     // eight hexadecimal digits

// Copies at most maximum (0 .. 255) characters of value into the text that
// starts with the length byte at dest.
void StrToShort(UInt8* dest, CountedString value, Int32 maximum);

template <Int32 Capacity>
inline void StrToShort(ShortTextOf<Capacity>& dest, CountedString value, Int32 maximum) {
    StrToShort(&dest.length, value, maximum < Capacity ? maximum : Capacity);
}

// MakeShortText("text") builds a constant ShortText at compile time.
template <Size N> constexpr ShortTextOf<N - 1> MakeShortText(const char (&text)[N]) {
    static_assert(N >= 2 && N - 1 <= 255);
    ShortTextOf<N - 1> shortText{static_cast<UInt8>(N - 1), {}};
    for (Size i = 0; i + 1 < N; ++i) {
        shortText.chars[i] = text[i];
    }
    return shortText;
}
