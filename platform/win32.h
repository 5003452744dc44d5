// Everything the host boundary offers, in one include.
#pragma once

#include "platform/errors.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/win32_types.h"
#include "platform/window_class.h"
