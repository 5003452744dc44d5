// Windows enters the program at its entry (PROGRAM_ENTRY, named by the
// program's build) itself, the image's entry point; nothing runs before it.
// Naming it here takes it out of the runtime's archive into the image.
extern "C" [[noreturn]] void PROGRAM_ENTRY(void);

[[gnu::used]] static void (*const ProcessEntry)() = PROGRAM_ENTRY;
