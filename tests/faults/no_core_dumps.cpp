// The processes these tests end by signal leave no core files behind.
#include <sys/resource.h>

namespace {

const bool coreDumpsOff = [] {
    rlimit none = {0, 0};
    return setrlimit(RLIMIT_CORE, &none) == 0;
}();

} // namespace
