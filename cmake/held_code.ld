/* Held code: the runtime's steps whose half-done state an interrupt's
   clean-up or the program's ending would touch. The Linux layer holds an
   interrupt that comes while one of them runs, or a call it made, until it
   is done (platform/linux/DESIGN.md, "Signals"): the heap's operations,
   which change its ring, headers and region chain over many stores, the
   start-up, which binds the standard records the report is written to, and
   the fault frame's installation just before it. They are placed together,
   by object file, right before the rest of the code: every function a file
   holds is held, its static helpers and the inline ones it emits included. */
SECTIONS
{
  .text.held : {
    PROVIDE_HIDDEN(__held_code_start = .);
    *HeapAllocate.cpp.o(.text .text.*)
    *HeapRelease.cpp.o(.text .text.*)
    *HeapResize.cpp.o(.text .text.*)
    *TryResizeInPlace.cpp.o(.text .text.*)
    *RegionAllocate.cpp.o(.text .text.*)
    *RegionRelease.cpp.o(.text .text.*)
    *InstallFaultFrame.cpp.o(.text .text.*)
    *RuntimeStartup.cpp.o(.text .text.*)
    PROVIDE_HIDDEN(__held_code_end = .);
  }
}
INSERT BEFORE .text;
