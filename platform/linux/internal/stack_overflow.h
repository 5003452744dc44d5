// Telling a stack overflow from other memory faults.
#pragma once

#include "platform/exceptions.h"

// True when a memory fault at address means the thread ran out of stack.
bool IsStackOverflow(ULONG_PTR address, const CONTEXT* context);
