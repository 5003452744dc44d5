#include "heap/heap_entry_table.h"
#include "strings/reference.h"

void StrDropReference(CountedString value) {
    if (value == nullptr) {
        return;
    }
    StringHeader* header = StrHeaderOf(value);
    // A count of 0 or below is a literal (or never occurs): never released.
    if (header->refCount >= 1) {
        header->refCount -= 1;
        if (header->refCount == 0) {
            ActiveHeapTable.release(header);
        }
    }
}
