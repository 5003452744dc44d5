// Byte moves against a plain reference, overlapping either way.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/bytes.h"

namespace {

TEST(CopyBytes, MatchesAMoveForEveryOverlapAndLength) {
    for (int length = -1; length <= 45; ++length) {
        for (int shift = -20; shift <= 20; ++shift) {
            std::vector<Byte> buffer(128), expected(128);
            for (int i = 0; i < 128; ++i) {
                buffer[i] = expected[i] = static_cast<Byte>(i * 7 + 1);
            }
            Byte* source = buffer.data() + 40;
            CopyBytes(source, source + shift, length);
            if (length > 0) {
                std::memmove(expected.data() + 40 + shift, expected.data() + 40, length);
            }
            ASSERT_EQ(buffer, expected) << "length " << length << " shift " << shift;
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
