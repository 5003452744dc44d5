// The dispatcher, which offers an exception to the thread's registrations.
#pragma once

#include "platform/exceptions.h"

// Offers the exception to the thread's registrations, newest first, as the
// platform's dispatcher does. True when a handler asked to continue
// execution (with the context as the handler left it); false when none took
// it, so the process is to end as unhandled.
bool DispatchException(EXCEPTION_RECORD* record, CONTEXT* context);

// True when a walk of the chain may call through link: not null, aligned as
// a stack record is, with a handler.
bool IsSoundRegistration(const EXCEPTION_REGISTRATION_RECORD* link);
