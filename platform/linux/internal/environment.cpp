// The environment block and the executable's name, as the process entry
// found them on the initial stack.
#include "platform/linux/internal/environment.h"

char** ProcessEnvironment;
const char* ExecutableName;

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
        if (*n == 0 && *e == '=') {
            return e + 1;
        }
    }
    return nullptr;
}
