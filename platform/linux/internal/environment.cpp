// What the process entry found in the auxiliary vector.
#include "platform/linux/internal/environment.h"

const char* ExecutableName;
