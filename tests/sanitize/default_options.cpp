// Linked into every executable of the sanitizer build, so that the programs
// the tests start with a clean environment get the same settings as the
// tests themselves. The runtime traps processor faults with handlers of its
// own on an alternate signal stack: AddressSanitizer must leave those signals
// and that stack alone. Frames stay on the thread's own stack (no fake
// stack for use after return), so that a stack overflow faults in the
// program's code, where its report points. The 32-bit leak checker is not
// available.
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
           "allow_user_segv_handler=1:use_sigaltstack=0:detect_leaks=0:"
           "detect_stack_use_after_return=0";
}

extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
