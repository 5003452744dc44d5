// The status of an open descriptor.
#pragma once

#include "platform/linux/kernel/arch_i386.h"

// Reads the descriptor's status; false, with the last error set, when the
// kernel refuses.
bool StatDescriptor(int fd, kernel::FileStatus* status);
