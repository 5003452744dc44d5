// Process set-up before the program's entry runs.
#pragma once

// Composes the command line (ends the process with status 126 when it is too
// long, as Windows refuses to start such a process) and prepares the process
// the way Windows hands it over.
void PlatformStart(int argc, char** argv);
