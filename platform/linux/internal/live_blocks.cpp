// The layer's own record of the blocks LocalAlloc gave out: a table of the
// live blocks' addresses, and a few freed mappings kept for reuse.
#include "platform/linux/internal/live_blocks.h"

#include "platform/linux/internal/memory_poison.h"
#include "platform/linux/kernel/memory.h"

long LocalBlockCount;

namespace {

// ---- The table of live blocks: open addressing over their addresses. ----
// A pointer is looked up here before anything in front of it is read: a
// freed block's mapping may be gone, and any other pointer may sit at the
// start of a mapping.
constexpr ULONG_PTR EmptySlot = 0;
constexpr ULONG_PTR FreedSlot = 1; // a block was here; lookups go on past it

constexpr SIZE_T FirstCapacity = 256;
ULONG_PTR firstTable[FirstCapacity];
ULONG_PTR* table = firstTable;
SIZE_T capacity = FirstCapacity; // a power of two
SIZE_T used;                     // live and freed slots together

SIZE_T SlotOf(ULONG_PTR address, SIZE_T mask) {
    return ((address >> 4) * 2654435761u) & mask;
}

ULONG_PTR* FindSlot(ULONG_PTR address) {
    SIZE_T mask = capacity - 1;
    for (SIZE_T i = SlotOf(address, mask);; i = (i + 1) & mask) {
        if (table[i] == address || table[i] == EmptySlot) {
            return &table[i];
        }
    }
}

// Makes room for one more entry; false when the system has no memory for a
// larger table.
bool Reserve() {
    if ((used + 1) * 2 <= capacity) {
        return true;
    }
    // Twice the size when many entries are live; else the same size, swept
    // of the slots freed blocks left.
    SIZE_T live = static_cast<SIZE_T>(LocalBlockCount);
    SIZE_T grown = live * 4 >= capacity ? capacity * 2 : capacity;
    ULONG_PTR* fresh = static_cast<ULONG_PTR*>(kernel::MapMemory(grown * sizeof(ULONG_PTR)));
    if (fresh == nullptr) {
        return false;
    }
    ULONG_PTR* old = table;
    SIZE_T oldCapacity = capacity;
    table = fresh;
    capacity = grown;
    used = 0;
    for (SIZE_T i = 0; i < oldCapacity; ++i) {
        if (old[i] != EmptySlot && old[i] != FreedSlot) {
            *FindSlot(old[i]) = old[i];
            ++used;
        }
    }
    if (old != firstTable) {
        kernel::UnmapMemory(old, oldCapacity * sizeof(ULONG_PTR));
    }
    return true;
}

// ---- Freed mappings kept for reuse. ----
// The heap hands a region back the moment it is wholly free and takes a new
// one soon after; keeping a few saves a map and an unmap each time.
constexpr SIZE_T KeptMappings = 4;
constexpr SIZE_T LargestKept = 256 * 1024;
void* kept[KeptMappings];
SIZE_T keptSize[KeptMappings];
SIZE_T keptCount;

// The most recently kept mapping of that size, whose pages are the likeliest
// to be warm.
void* TakeKept(SIZE_T mapping) {
    for (SIZE_T i = keptCount; i > 0; --i) {
        if (keptSize[i - 1] == mapping) {
            void* found = kept[i - 1];
            for (SIZE_T j = i; j < keptCount; ++j) {
                kept[j - 1] = kept[j];
                keptSize[j - 1] = keptSize[j];
            }
            --keptCount;
            return found;
        }
    }
    return nullptr;
}

// Keeps the mapping, or unmaps it when it is too large or the oldest kept
// one must make room (which is unmapped instead).
void GiveBack(void* base, SIZE_T mapping) {
    MarkUsable(base, mapping);
    if (mapping > LargestKept) {
        kernel::UnmapMemory(base, mapping);
        return;
    }
    if (keptCount == KeptMappings) {
        kernel::UnmapMemory(kept[0], keptSize[0]);
        for (SIZE_T j = 1; j < keptCount; ++j) {
            kept[j - 1] = kept[j];
            keptSize[j - 1] = keptSize[j];
        }
        --keptCount;
    }
    kept[keptCount] = base;
    keptSize[keptCount] = mapping;
    ++keptCount;
}

} // namespace

void* TakeKeptMapping(SIZE_T mapping) {
    return TakeKept(mapping);
}

void KeepMapping(void* base, SIZE_T mapping) {
    GiveBack(base, mapping);
}

bool ReserveLiveBlock(void) {
    return Reserve();
}

void RecordLiveBlock(HLOCAL block) {
    ULONG_PTR address = reinterpret_cast<ULONG_PTR>(block);
    ULONG_PTR* slot = FindSlot(address);
    if (*slot == EmptySlot) {
        ++used;
    }
    *slot = address;
    ++LocalBlockCount;
}

void ForgetLiveBlock(HLOCAL block) {
    // A second LocalFree of the block is then refused.
    *FindSlot(reinterpret_cast<ULONG_PTR>(block)) = FreedSlot;
    --LocalBlockCount;
}

// The header of a block LocalAlloc gave, or null.
BlockHeader* LiveBlockHeader(HLOCAL memory) {
    ULONG_PTR address = reinterpret_cast<ULONG_PTR>(memory);
    if (address <= FreedSlot || *FindSlot(address) != address) {
        return nullptr;
    }
    BlockHeader* header = reinterpret_cast<BlockHeader*>(address) - 1;
    return header->tag == LiveTag ? header : nullptr;
}
