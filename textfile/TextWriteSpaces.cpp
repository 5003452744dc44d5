#include "textfile/text_file.h"

static constexpr Int32 SpaceRunLength = 64;
static constexpr char SpaceRun[SpaceRunLength + 1] =
    "                                                                ";
static_assert(sizeof(SpaceRun) == SpaceRunLength + 1);

// Long runs go out 64 spaces at a time from a constant run. Between pieces
// the process-wide code is tested, so once any failure has been recorded a
// run longer than 64 stops after its first piece.
void TextWriteSpaces(TextFileRecord* record, Int32 count) {
    if (count <= 0) {
        return;
    }
    while (count > SpaceRunLength) {
        TextWriteBlock(record, SpaceRun, SpaceRunLength);
        count -= SpaceRunLength;
        if (PendingIoError != 0) {
            return;
        }
    }
    TextWriteBlock(record, SpaceRun, count);
}
