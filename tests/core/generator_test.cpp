#include <gtest/gtest.h>

#include "core/generator.h"

namespace {

TEST(Generator, DrawsTheHighWordOfStateTimesRange) {
    GeneratorState = 0;
    EXPECT_EQ(DrawBelow(0), 0u);
    EXPECT_EQ(GeneratorState, 1u);
    GeneratorState = 0xFFFFFFFF;
    // The state wraps modulo 2^32: 0xFFFFFFFF * 134775813 + 1 = 0xF7F77BFC.
    EXPECT_EQ(DrawBelow(128), 0xF7F77BFCu >> 25);
    EXPECT_EQ(GeneratorState, 0xF7F77BFCu);
    GeneratorState = 41;
    UInt32 next = 41u * 134775813u + 1u;
    EXPECT_EQ(DrawBelow(1000), static_cast<UInt32>((static_cast<UInt64>(next) * 1000) >> 32));
    EXPECT_EQ(DrawBelow(0xFFFFFFFF) < 0xFFFFFFFFu, true);
}

} // namespace
