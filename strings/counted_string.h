// Reference-counted 8-bit text. A CountedString points at its first
// character, with refCount and length in the 8 bytes in front of it and a
// 0 byte after it. Null is the empty string; literals carry refCount -1.
#pragma once

#include "support/types.h"

typedef char* CountedString;

struct StringHeader {
    Int32 refCount; // references; negative marks a literal
    Int32 length;   // characters, not counting the terminator
};

constexpr Int32 StringHeaderSize = sizeof(StringHeader);

inline StringHeader* StrHeaderOf(CountedString s) {
    return reinterpret_cast<StringHeader*>(s) - 1;
}

// A literal CountedString in constant data: refCount -1, never released.
template <Int32 Length> struct StringLiteral {
    Int32 refCount;
    Int32 length;
    char chars[Length + 1];

    CountedString Value() const { return const_cast<char*>(chars); }
};

// MakeLiteral("text") builds the literal at compile time.
template <Size N> constexpr StringLiteral<N - 1> MakeLiteral(const char (&text)[N]) {
    StringLiteral<N - 1> literal{-1, N - 1, {}};
    for (Size i = 0; i < N; ++i) {
        literal.chars[i] = text[i];
    }
    return literal;
}

// Clears the place, then drops the old value's reference.
void StrRelease(CountedString* place);
// Adds a reference to value, stores it, drops the old value's reference.
void StrAssign(CountedString* place, CountedString value);
// The place holds a new string of the n characters (uninitialised when
// chars is null). chars may point into the place's current value.
void StrFromChars(CountedString* place, const char* chars, Int32 n);
// The place holds the concatenation of count parts; a part may be the
// place's own value.
void StrConcat(CountedString* place, Int32 count, const CountedString* parts);
// The place holds a string with refCount 1, copied when it was shared.
char* StrMakeUnique(CountedString* place);
// 0 for null, else the length.
Int32 StrLength(CountedString value);
