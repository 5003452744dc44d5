/* The layout a program gets over the host's default one, when it is not
   entered at the layer's _start (test programs, the sanitizer build; the
   programs the kernel enters are laid out by program_layout.ld). */

/* The signal stack (internal/signal_start.cpp) in a segment of its own,
   placed right above the read-only data: the page below the stack belongs
   to that segment and cannot be written, so a handler that outgrows the
   stack faults there instead of overwriting the program's data. */
SECTIONS
{
  .signal_stack (NOLOAD) : ALIGN(CONSTANT(MAXPAGESIZE)) { KEEP(*(.bss.signal_stack)) }
}
INSERT AFTER .rodata;

/* The start of the code as loaded (internal/module_image.cpp): the host's
   layout begins its executable segment with .init. */
SECTIONS
{
  PROVIDE_HIDDEN(ImageCodeStart = ADDR(.init));
}
INSERT AFTER .init;
