// Byte moves against a plain reference, overlapping either way.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/bytes.h"

namespace {

std::vector<Byte> Pattern(size_t size) {
    std::vector<Byte> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<Byte>(i * 7 + 1);
    }
    return bytes;
}

// The direction flag as the caller sees it: the calling convention has it
// clear at every call and return, and string instructions rely on that.
bool DirectionFlagSet() {
    unsigned long flags;
    asm volatile("pushf\n\tpop %0" : "=r"(flags));
    return (flags & 0x400) != 0;
}

// Every length 0 to 64 (and -1), every alignment of the source and every
// distance to the destination from 68 bytes below to 68 above: so every
// alignment of the destination, overlaps either way and separate areas.
TEST(CopyBytes, MatchesAMoveForEveryLengthAlignmentAndOverlap) {
    constexpr int Base = 80;
    for (int length = -1; length <= 64; ++length) {
        for (int align = 0; align < 4; ++align) {
            for (int shift = -68; shift <= 68; ++shift) {
                std::vector<Byte> buffer = Pattern(256), expected = Pattern(256);
                Byte* source = buffer.data() + Base + align;
                CopyBytes(source, source + shift, length);
                if (length > 0) {
                    std::memmove(expected.data() + Base + align + shift,
                                 expected.data() + Base + align, length);
                }
                ASSERT_EQ(buffer, expected)
                    << "length " << length << " align " << align << " shift " << shift;
                ASSERT_FALSE(DirectionFlagSet())
                    << "length " << length << " align " << align << " shift " << shift;
            }
        }
    }
}

// Moves of the sizes a heap resize makes (a block's whole usable size, up
// to tens of KiB), by a few bytes, by a word, by a page and to a separate
// block, each way.
TEST(CopyBytes, MovesLargeBlocksEitherWay) {
    const int lengths[] = {4093, 4096, 16381, 65536};
    const int shifts[] = {1, 3, 4, 5, 16, 4096, 70000};
    for (int length : lengths) {
        for (int shift : shifts) {
            for (int sign : {1, -1}) {
                std::vector<Byte> buffer = Pattern(300000), expected = Pattern(300000);
                size_t from = 100001;
                CopyBytes(buffer.data() + from, buffer.data() + from + sign * shift, length);
                std::memmove(expected.data() + from + sign * shift, expected.data() + from, length);
                ASSERT_EQ(buffer, expected) << "length " << length << " shift " << sign * shift;
                ASSERT_FALSE(DirectionFlagSet()) << "length " << length;
            }
        }
    }
}

TEST(CopyBytes, SameAddressCopiesNothing) {
    std::vector<Byte> buffer = Pattern(64), expected = Pattern(64);
    CopyBytes(buffer.data() + 3, buffer.data() + 3, 40);
    EXPECT_EQ(buffer, expected);
}

// Every length 0 to 64 (and -1) at every alignment: the value lands in
// exactly the bytes asked for.
TEST(FillBytes, StoresTheValueInExactlyTheBytesAsked) {
    for (int length = -1; length <= 64; ++length) {
        for (int align = 0; align < 4; ++align) {
            std::vector<Byte> buffer = Pattern(96), expected = Pattern(96);
            FillBytes(buffer.data() + 8 + align, length, 0xAB);
            if (length > 0) {
                std::memset(expected.data() + 8 + align, 0xAB, length);
            }
            ASSERT_EQ(buffer, expected) << "length " << length << " align " << align;
        }
    }
}

TEST(FillBytes, StoresTheValueAndNothingForANegativeCount) {
    Byte buffer[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    FillBytes(buffer + 1, 5, 0xAB);
    const Byte expected[8] = {1, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 1, 1};
    EXPECT_EQ(std::memcmp(buffer, expected, 8), 0);
    FillBytes(buffer, -4, 0);
    EXPECT_EQ(std::memcmp(buffer, expected, 8), 0);
}

} // namespace
