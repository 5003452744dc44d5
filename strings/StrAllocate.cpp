#include "heap/heap_entry_table.h"
#include "strings/counted_string.h"
#include "strings/reference.h"

CountedString StrAllocate(Int32 length) {
    if (length <= 0) {
        return nullptr;
    }
    // Header, characters and the terminator in one block. The heap ends the
    // program when it cannot serve the request, so there is no null test.
    UInt32 bytes = static_cast<UInt32>(length) + StringHeaderSize + 1;
    StringHeader* header = static_cast<StringHeader*>(ActiveHeapTable.allocate(bytes));
    header->refCount = 1;
    header->length = length;
    CountedString chars = reinterpret_cast<CountedString>(header + 1);
    chars[length] = 0;
    return chars;
}
