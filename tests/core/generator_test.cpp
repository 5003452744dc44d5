// The generator against outputs worked out beforehand, outside this code
// (with exact integer arithmetic): state = state * 134775813 + 1 mod 2^32,
// and the draw is the high word of state * range.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "core/generator.h"

namespace {

struct Draw {
    const char* name;
    UInt32 state; // before the draw
    UInt32 range;
    UInt32 next; // the state after it
    UInt32 value;
};

void PrintTo(const Draw& draw, std::ostream* out) {
    *out << draw.name;
}

class GeneratorDraw : public ::testing::TestWithParam<Draw> {};

TEST_P(GeneratorDraw, AdvancesTheStateAndGivesTheKnownValue) {
    const Draw& draw = GetParam();
    GeneratorState = draw.state;
    EXPECT_EQ(DrawBelow(draw.range), draw.value);
    EXPECT_EQ(GeneratorState, draw.next);
}

INSTANTIATE_TEST_SUITE_P(
    Known, GeneratorDraw,
    ::testing::Values(Draw{"ZeroRangeFromZero", 0, 0, 1, 0}, Draw{"FromZero", 0, 128, 1, 0},
                      Draw{"StateWraps", 0xFFFFFFFF, 128, 0xF7F77BFC, 123},
                      Draw{"RangeOfAThousand", 41, 1000, 0x495D24CE, 286},
                      Draw{"WidestRange", 41, 0xFFFFFFFF, 0x495D24CE, 1230841037},
                      Draw{"RangeOfTwo", 0x7FFFFFFF, 2, 0x77F77BFC, 0},
                      Draw{"RangeOfSeven", 123456789, 7, 0x8B31D56A, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The keys of an 11-character text: seeded with 11 + SeedOffset, eleven
// draws below 128.
TEST(Generator, KeysOfAnElevenCharacterText) {
    GeneratorState = 11 + SeedOffset;
    std::vector<UInt32> keys;
    for (int i = 0; i < 11; ++i) {
        keys.push_back(DrawBelow(128));
    }
    EXPECT_EQ(keys, (std::vector<UInt32>{72, 123, 1, 59, 57, 40, 63, 121, 42, 30, 19}));
}

} // namespace
