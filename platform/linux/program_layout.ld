/* The layout of a program the kernel enters at the layer's _start (the
   shipped programs): what a run touches lies on as few pages as the
   protections allow, and loading it maps as little as they allow.

   - The headers and the read-only data share the first segment, readable
     only: one page for both, and one fault where a run reads either.
   - The code follows in the one executable segment, the process entry at
     its first byte: a report's offset counts from ImageCodeStart, the
     segment's address (the address readelf -lW shows, which the recipes
     for reports add the offset to).
   - Then the one writable segment, all zeroed memory with no file part (the
     programs have no initialised data, which the link checks), so that the
     kernel maps it as fresh pages alone:
     - the signal stack (internal/signal_start.cpp) first, with the code
       below it: a handler that outgrows the stack faults on a page that
       cannot be written instead of overwriting the program's data;
     - the static block (internal/live_blocks.cpp), which holds the heap's
       region: a run touches its first page and its last 16 bytes (the
       region's end), 64 KiB on;
     - the small state of every part, in the order the objects come, right
       after the static block on its last page;
     - the large tables (sections .bss.table), the one whose head a run
       writes first (.bss.table.head: the window classes) with at least that
       head still on that page, which the link checks. */
ENTRY(_start)

PHDRS
{
  headers      PT_LOAD FILEHDR PHDRS FLAGS(4); /* r   */
  code         PT_LOAD FLAGS(5);               /* r x */
  data         PT_LOAD FLAGS(6);               /* rw, no file content */
  note         PT_NOTE FLAGS(4);
  stack        PT_GNU_STACK FLAGS(6);
}

SECTIONS
{
  PROVIDE(__executable_start = SEGMENT_START("text-segment", 0x08048000));
  . = SEGMENT_START("text-segment", 0x08048000) + SIZEOF_HEADERS;
  .note.gnu.build-id : { *(.note.gnu.build-id) } :headers :note
  .rodata : { *(.rodata .rodata.*) } :headers

  /* The process entry opens the code segment: sections inserted before
     .text (cmake/held_code.ld) land after it, in the same segment. */
  .text.entry ALIGN(CONSTANT(MAXPAGESIZE)) : {
    PROVIDE_HIDDEN(ImageCodeStart = .);
    KEEP(*(.text.entry))
  } :code
  .text : {
    *(.text.unlikely .text.*_unlikely .text.unlikely.*)
    *(.text.startup .text.startup.*)
    *(.text.hot .text.hot.*)
    *(.text .text.*)
  } :code
  PROVIDE(__etext = .);
  PROVIDE(_etext = .);
  PROVIDE(etext = .);

  /* No initialised data: the zeroed memory starts with the segment. */
  . = ALIGN(CONSTANT(MAXPAGESIZE));
  PROVIDE(_edata = .);
  PROVIDE(edata = .);
  __bss_start = .;
  .signal_stack (NOLOAD) : { KEEP(*(.bss.signal_stack)) } :data
  .static_block (NOLOAD) : { *(.bss.static_block) } :data
  .bss (NOLOAD) : {
    *(.bss .bss.[!t]* COMMON)
    ASSERT(ABSOLUTE(.) + 64 <= ALIGN(ADDR(.static_block) + SIZEOF(.static_block),
                                     CONSTANT(MAXPAGESIZE)),
           "the small state leaves no room for the first table's head on the static block's last page");
    *(.bss.table.head)
    *(.bss.table)
  } :data
  PROVIDE(_end = .);
  PROVIDE(end = .);
  /* Initialised data would give the writable segment a file part. */
  .data : { *(.data .data.*) }
  ASSERT(SIZEOF(.data) == 0, "the programs' static data must start zeroed: no initialised data")

  /DISCARD/ : { *(.note.GNU-stack) *(.gnu_debuglink) *(.gnu.lto_*) }
}
