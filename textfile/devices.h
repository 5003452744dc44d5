// The device procedures of a record's slots: TextAssign installs DeviceOpen,
// which installs the others for the mode; each returns 0 or the system's code.
#pragma once

#include "support/types.h"
#include "textfile/text_file.h"

Int32 DeviceOpen(TextFileRecord* record);
Int32 DeviceRead(TextFileRecord* record);
Int32 DeviceWrite(TextFileRecord* record);
Int32 DeviceClose(TextFileRecord* record);
Int32 DeviceNoOp(TextFileRecord* record);
