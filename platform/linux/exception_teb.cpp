// NtCurrentTeb: each thread's information block, with an empty chain.
#include "platform/linux/exception_dispatch.h"

namespace {

thread_local TEB ThreadBlock;
thread_local bool ThreadBlockReady;

} // namespace

extern "C" TEB* NtCurrentTeb(void) {
    if (!ThreadBlockReady) {
        ThreadBlock.Tib.ExceptionList = EXCEPTION_CHAIN_END;
        ThreadBlock.Tib.Self = &ThreadBlock.Tib;
        ThreadBlockReady = true;
    }
    return &ThreadBlock;
}
