// The thread's registration chain, reached only through the thread
// information block that NtCurrentTeb gives.
#pragma once

#include "platform/exceptions.h"

inline EXCEPTION_REGISTRATION_RECORD** RegistrationChainHead() {
    return &reinterpret_cast<NT_TIB*>(NtCurrentTeb())->ExceptionList;
}

// True while a walk has a registration to look at. A null link ends the walk
// too: only a corrupt chain has one, and following it would fault in the
// middle of changing the chain.
inline bool IsRegistration(const EXCEPTION_REGISTRATION_RECORD* link) {
    return link != EXCEPTION_CHAIN_END && link != nullptr;
}
