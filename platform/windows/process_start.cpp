// Windows enters the program at EncoderMain itself, the image's entry point;
// nothing runs before it. Naming it here takes it out of the runtime's
// archive into the image.
#include "platform/process.h"

[[gnu::used]] static void (*const ProcessEntry)() = EncoderMain;
