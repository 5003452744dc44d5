// The exception record and context of a host fault signal.
#pragma once

#include "platform/exceptions.h"
#include "platform/linux/kernel/arch_i386.h"

void TranslateHostSignal(int signal, const kernel::SignalInfo* info,
                         const kernel::UserContext* host, EXCEPTION_RECORD* record,
                         CONTEXT* context);
