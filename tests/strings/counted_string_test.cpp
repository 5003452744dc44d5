// Counted strings: references, literals and aliasing.
#include <gtest/gtest.h>

#include <string>

#include "platform/testing/failure_switch.h"
#include "strings/counted_string.h"
#include "strings/reference.h"
#include "strings/short_text.h"

namespace {

// Being constexpr, this object must not be written at all, so an operation that counted it or
// wrote to its characters would be undefined behaviour as well as a failed check.
constexpr StringLiteral<5> Hello = MakeLiteral("hello");

// The count is read through the header, not the characters; the tests here call this only where s
// is expected to hold a string.
Int32 RefCount(CountedString s) {
    return StrHeaderOf(s)->refCount;
}
// The length is passed along, so a zero byte inside the string would not cut the copy short. A
// null string becomes "" with length 0.
std::string Text(CountedString s) {
    return std::string(s ? s : "", StrLength(s));
}

// Heap blocks still held: the difference shows what a step released.
long Held() {
    return LocalBlocksHeld();
}

TEST(CountedString, AllocatesHeaderCharactersAndTerminator) {
    // Zero and negative lengths give nullptr, the same value that stands for the empty string.
    EXPECT_EQ(StrAllocate(0), nullptr);
    EXPECT_EQ(StrAllocate(-3), nullptr);
    CountedString s = StrAllocate(3);
    EXPECT_EQ(RefCount(s), 1);
    EXPECT_EQ(StrLength(s), 3);
    EXPECT_EQ(s[3], '\0');
    StrRelease(&s);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(StrLength(nullptr), 0);
}

// The count goes 1, 2 after StrAssign, then 1 after a is released. Assigning nullptr to b drops
// the last reference, which brings the number of held blocks back to where it started.
TEST(CountedString, AssignCountsReferencesAndTheLastReleaseFrees) {
    long before = Held();
    CountedString a = nullptr, b = nullptr;
    StrFromChars(&a, "abc", 3);
    StrAssign(&b, a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(RefCount(a), 2);
    StrRelease(&a);
    EXPECT_EQ(RefCount(b), 1);
    EXPECT_EQ(Text(b), "abc");
    StrAssign(&b, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(Held(), before);
}

// A count of -1 marks a literal. StrAssign stores the literal's own address without raising the
// count, and StrRelease must not lower it.
TEST(CountedString, LiteralsAreNeverCountedChangedOrReleased) {
    CountedString place = nullptr;
    StrAssign(&place, Hello.Value());
    EXPECT_EQ(Hello.refCount, -1);
    EXPECT_EQ(place, Hello.Value());
    StrRelease(&place);
    EXPECT_EQ(Hello.refCount, -1);

    StrAssign(&place, Hello.Value());
    // A literal has no count of 1 to show a sole owner, so it is copied into a block of its own
    // before the caller may write to it.
    char* unique = StrMakeUnique(&place);
    EXPECT_NE(unique, Hello.Value());
    EXPECT_EQ(RefCount(place), 1);
    EXPECT_EQ(Text(place), "hello");
    EXPECT_EQ(std::string(Hello.chars), "hello");
    EXPECT_EQ(Hello.refCount, -1);
    StrRelease(&place);
}

TEST(CountedString, FromCharsMayReadFromTheValueItReplaces) {
    long before = Held();
    CountedString s = nullptr;
    StrFromChars(&s, "hello world", 11);
    // The source lies inside the old value: s + 6 is the "world" of "hello world". The old block
    // may be released only after these 5 characters are copied, or the copy would read freed
    // memory.
    StrFromChars(&s, s + 6, 5);
    EXPECT_EQ(Text(s), "world");
    EXPECT_EQ(RefCount(s), 1);
    // Length 0 decides the result, not the source text: the place becomes nullptr and its old
    // block is released.
    StrFromChars(&s, "x", 0);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(Held(), before);
}

TEST(CountedString, ConcatMayUseThePlacesOwnValue) {
    long before = Held();
    CountedString text = nullptr, word = nullptr;
    StrFromChars(&text, "hello", 5);
    StrFromChars(&word, "world", 5);
    CountedString old = text;
    // The parts are bare pointers without references, and text is both a source, twice, and the
    // destination. The null part adds nothing, so the result has 5 + 5 + 5 + 0 + 5 = 20
    // characters.
    const CountedString parts[] = {text, Hello.Value(), word, nullptr, text};
    StrConcat(&text, 5, parts);
    EXPECT_NE(text, old);
    EXPECT_EQ(Text(text), "hellohelloworldhello");
    EXPECT_EQ(RefCount(text), 1);
    StrRelease(&word);
    StrRelease(&text);
    EXPECT_EQ(Held(), before) << "the old block went with its last reference";

    const CountedString empty[] = {nullptr, nullptr};
    StrFromChars(&text, "gone", 4);
    // When the parts are all empty the place ends as nullptr, and "gone" must still be released.
    StrConcat(&text, 2, empty);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(Held(), before);
}

TEST(CountedString, ConcatKeepsAnOldValueThatIsStillShared) {
    CountedString text = nullptr, other = nullptr;
    StrFromChars(&text, "ab", 2);
    StrAssign(&other, text);
    const CountedString parts[] = {text, text};
    // The old block has two references, and the call gives up only the one held by text, so other
    // keeps it with a count of 1.
    StrConcat(&text, 2, parts);
    EXPECT_EQ(Text(text), "abab");
    EXPECT_EQ(RefCount(other), 1);
    EXPECT_EQ(Text(other), "ab");
    StrRelease(&text);
    StrRelease(&other);
}

TEST(CountedString, MakeUniqueCopiesOnlyASharedString) {
    CountedString a = nullptr, b = nullptr;
    StrFromChars(&a, "abc", 3);
    // With a count of 1 the same block comes back. After the assignment below the count is 2, so b
    // moves to a copy and a falls back to 1.
    EXPECT_EQ(StrMakeUnique(&a), a);
    StrAssign(&b, a);
    char* unique = StrMakeUnique(&b);
    EXPECT_NE(unique, a);
    EXPECT_EQ(b, unique);
    EXPECT_EQ(RefCount(a), 1);
    EXPECT_EQ(RefCount(b), 1);
    unique[0] = 'X';
    EXPECT_EQ(Text(a), "abc");
    EXPECT_EQ(Text(b), "Xbc");
    CountedString none = nullptr;
    EXPECT_EQ(StrMakeUnique(&none), nullptr);
    StrRelease(&a);
    StrRelease(&b);
}

TEST(CountedString, ToShortCopiesAtMostTheMaximum) {
    CountedString s = nullptr;
    StrFromChars(&s, std::string(300, 'm').c_str(), 300);
    ShortText text;
    // Each maximum is below the 300 characters available, so the maximum alone sets the length; 0
    // gives an empty text.
    for (Int32 maximum : {255, 79, 0}) {
        StrToShort(text, s, maximum);
        EXPECT_EQ(text.length, maximum);
        EXPECT_EQ(std::string(text.chars, text.length), std::string(maximum, 'm'));
    }
    StrToShort(text, nullptr, 255);
    EXPECT_EQ(text.length, 0);
    NumberText small;
    StrToShort(small, s, 255);
    EXPECT_EQ(small.length, 31) << "never more than the destination holds";
    StrRelease(&s);
}

} // namespace
