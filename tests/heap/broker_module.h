// The broker tests' second module is the tests' one, in tests/helpers; this
// name is kept for the tests of the layer that still include it.
#pragma once

#include "tests/helpers/second_module.h"
