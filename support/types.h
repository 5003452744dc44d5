// Fixed-width integer names used across the runtime. The runtime sees no host
// header, so it names its own types; the sizes are those of 32-bit x86.
#pragma once

using Int8 = signed char;
using UInt8 = unsigned char;
using Byte = unsigned char;
using Int16 = short;
using UInt16 = unsigned short;
using Int32 = int;
using UInt32 = unsigned int;
using Int64 = long long;
using UInt64 = unsigned long long;
using Address = unsigned long; // an integer as wide as a pointer
using Size = decltype(sizeof(0));

static_assert(sizeof(Int32) == 4 && sizeof(UInt32) == 4);
static_assert(sizeof(Int64) == 8 && sizeof(UInt64) == 8);
static_assert(sizeof(void*) == 4, "the runtime is built for 32-bit x86");
static_assert(sizeof(Address) == sizeof(void*));
