// The environment block and the executable's name, as the process entry
// found them on the initial stack.
#include "platform/linux/internal/environment.h"

char** ProcessEnvironment;
const char* ExecutableName;
