// The file format as the tests compute it lives in tests/helpers/encoding.h;
// this name is kept for the platform tests that still include it.
#pragma once

#include "tests/helpers/encoding.h"
