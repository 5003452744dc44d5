// A block for a thread the host starts, in the test hosts that start threads.
#pragma once

// Gives the calling thread a block of its own, with an empty chain, unless
// it has one: a thread the host starts inherits its parent's segment, and
// the block that reaches is not its own. Once per thread; later calls
// change nothing.
void StartHostThreadBlock(void);
