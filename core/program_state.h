// Process-wide state of the program core and its start-up.
#pragma once

#include "strings/counted_string.h"
#include "support/types.h"
#include "textfile/text_file.h"

extern CountedString EncoderText;    // the joined text, scrambled in place
extern TextFileRecord EncoderOutput; // the output file
extern Int32 ExitStatus;             // handed to the system at exit
extern Address ErrorLocation;        // 0: none; else termination writes the report

// Applies the start-up values of every subsystem, in one place.
void RuntimeStartup();

// The program's entry, which the program's build names to the platform's
// start (or Windows enters as the image's entry point). It takes no
// arguments and never returns.
extern "C" [[noreturn]] void EncoderMain(void);
