#include "textfile/text_file.h"

// Zero until RuntimeStartup binds them: a mode of 0 marks a record that was
// never bound to a name, so any open before start-up records 102.
Int32 PendingIoError = 0;
TextFileRecord StdInput;
TextFileRecord StdOutput;
