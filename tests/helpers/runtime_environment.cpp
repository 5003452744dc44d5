// Every test binary starts the runtime once, as the program's entry does,
// before its first test: the heap's ring, the standard records and the
// pending error get their start-up values.
#include <gtest/gtest.h>

#include "core/program_state.h"

namespace {

class RuntimeEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { RuntimeStartup(); }
};

const ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new RuntimeEnvironment);

} // namespace
