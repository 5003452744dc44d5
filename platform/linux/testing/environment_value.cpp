// Reading the environment block, which only the failure switch does.
#include "platform/linux/testing/environment_value.h"

char** ProcessEnvironment;

const char* EnvironmentValue(const char* name) {
    if (ProcessEnvironment == nullptr) {
        return nullptr;
    }
    for (char** entry = ProcessEnvironment; *entry != nullptr; ++entry) {
        const char* n = name;
        const char* e = *entry;
        while (*n != 0 && *n == *e) {
            ++n;
            ++e;
        }
        // The whole name must be used up right at the '=': PATH matches "PATH=/bin" but not
        // "PATHS=x", and an entry without '=' is skipped.
        if (*n == 0 && *e == '=') {
            return e + 1;
        }
    }
    return nullptr;
}
