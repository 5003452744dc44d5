/* The signal stack (internal/signal_start.cpp) in a segment of its own,
   placed right above the read-only data: the page below the stack belongs
   to that segment and cannot be written, so a handler that outgrows the
   stack faults there instead of overwriting the program's data. */
SECTIONS
{
  .signal_stack (NOLOAD) : ALIGN(CONSTANT(MAXPAGESIZE)) { KEEP(*(.bss.signal_stack)) }
}
INSERT AFTER .rodata;
