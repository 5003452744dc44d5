// The layer's own record of the blocks LocalAlloc gave out: the static
// block, a table of the live mapped blocks' addresses, and a few freed
// mappings kept for reuse.
#include "platform/linux/internal/live_blocks.h"

#include "platform/linux/internal/memory_poison.h"
#include "platform/linux/kernel/memory.h"

long LocalBlockCount;

namespace {

// ---- The table of live blocks: open addressing over their addresses. ----
// A pointer is looked up here before anything in front of it is read: a
// freed block's mapping may be gone, and any other pointer may sit at the
// start of a mapping. Linear probing with backward-shift deletion: a freed
// block's slot is emptied and the run behind it closed up, so churn never
// fills the table with leftovers.
constexpr ULONG_PTR EmptySlot = 0;

constexpr SIZE_T FirstCapacity = 256;
// A run that maps no block never reads the table: it lies with the large
// tables, away from the small state.
[[gnu::section(".bss.table")]] ULONG_PTR firstTable[FirstCapacity];
// The table once it has outgrown the first, in a mapping; null until then
// (the programs' static data starts zeroed: it has no initialised part).
ULONG_PTR* grownTable;
SIZE_T grownCapacity;

ULONG_PTR* Table() {
    return grownTable != nullptr ? grownTable : firstTable;
}

} // namespace

SIZE_T LiveTableCapacity(void) {
    return grownTable != nullptr ? grownCapacity : FirstCapacity;
}

namespace {

// Every block lies 16 bytes past a page boundary: the page number is what
// tells blocks apart. Its product with a large odd number, folded, spreads
// neighbouring pages over the table.
SIZE_T SlotOf(ULONG_PTR address, SIZE_T mask) {
    ULONG_PTR mixed = (address / kernel::PageSize) * 2654435761u;
    return (mixed ^ (mixed >> 15)) & mask;
}

SIZE_T FindIndex(ULONG_PTR address) {
    const ULONG_PTR* table = Table();
    SIZE_T mask = LiveTableCapacity() - 1;
    for (SIZE_T i = SlotOf(address, mask);; i = (i + 1) & mask) {
        if (table[i] == address || table[i] == EmptySlot) {
            return i;
        }
    }
}

// Empties slot i and moves back each entry of the run after it that may
// stand there, so that no lookup stops short of its entry.
void RemoveAt(SIZE_T i) {
    ULONG_PTR* table = Table();
    SIZE_T mask = LiveTableCapacity() - 1;
    table[i] = EmptySlot;
    for (SIZE_T j = (i + 1) & mask; table[j] != EmptySlot; j = (j + 1) & mask) {
        SIZE_T home = SlotOf(table[j], mask);
        // The entry may move to i when i lies on its way from home to j.
        if (((j - home) & mask) >= ((j - i) & mask)) {
            table[i] = table[j];
            table[j] = EmptySlot;
            i = j;
        }
    }
}

// Makes room for one more entry, keeping the table at most half full; false
// when the system has no memory for a larger table.
bool Reserve() {
    SIZE_T live = static_cast<SIZE_T>(LocalBlockCount);
    SIZE_T oldCapacity = LiveTableCapacity();
    if ((live + 1) * 2 <= oldCapacity) {
        return true;
    }
    SIZE_T grown = oldCapacity * 2;
    ULONG_PTR* fresh = static_cast<ULONG_PTR*>(kernel::MapMemory(grown * sizeof(ULONG_PTR)));
    if (fresh == nullptr) {
        return false;
    }
    ULONG_PTR* old = Table();
    grownTable = fresh;
    grownCapacity = grown;
    for (SIZE_T i = 0; i < oldCapacity; ++i) {
        if (old[i] != EmptySlot) {
            fresh[FindIndex(old[i])] = old[i];
        }
    }
    if (old != firstTable) {
        kernel::UnmapMemory(old, oldCapacity * sizeof(ULONG_PTR));
    }
    return true;
}

// ---- Freed mappings kept for reuse. ----
// The heap hands a region back the moment it is wholly free and takes a new
// one soon after; keeping the freed mappings saves a map, an unmap and the
// fresh pages' faults each time. Mappings of up to 256 KiB are kept, up to
// 64 of them and 4 MiB in all: a heap of some sixty regions emptied and
// filled again maps nothing anew, and what is kept past the heap's use stays
// bounded.
constexpr SIZE_T KeptMappings = 64;
constexpr SIZE_T LargestKept = 256 * 1024;
constexpr SIZE_T KeptBytesLimit = 4 * 1024 * 1024;
// Read and written only when a mapping is freed: with the large tables.
[[gnu::section(".bss.table")]] void* kept[KeptMappings]; // oldest first
[[gnu::section(".bss.table")]] SIZE_T keptSize[KeptMappings];
SIZE_T keptCount;
SIZE_T keptBytes;

// Takes kept mapping i off the list; the newer ones move down a place.
void DropKept(SIZE_T i) {
    keptBytes -= keptSize[i];
    for (SIZE_T j = i + 1; j < keptCount; ++j) {
        kept[j - 1] = kept[j];
        keptSize[j - 1] = keptSize[j];
    }
    --keptCount;
}

// The most recently kept mapping of that size, whose pages are the likeliest
// to be warm.
void* TakeKept(SIZE_T mapping) {
    for (SIZE_T i = keptCount; i > 0; --i) {
        if (keptSize[i - 1] == mapping) {
            void* found = kept[i - 1];
            DropKept(i - 1);
            return found;
        }
    }
    return nullptr;
}

// Keeps the mapping, or unmaps it when it is too large; the oldest kept ones
// are unmapped to make room.
void GiveBack(void* base, SIZE_T mapping) {
    MarkUsable(base, mapping);
    if (mapping > LargestKept) {
        kernel::UnmapMemory(base, mapping);
        return;
    }
    while (keptCount == KeptMappings || keptBytes + mapping > KeptBytesLimit) {
        kernel::UnmapMemory(kept[0], keptSize[0]);
        DropKept(0);
    }
    kept[keptCount] = base;
    keptSize[keptCount] = mapping;
    ++keptCount;
    keptBytes += mapping;
}

// ---- The static block. ----
// The heap's region, from which a typical run makes every allocation, lies
// here instead of in a mapping: no call maps it, and its last page, where
// the region ends, is the one the small state lies on (the shipped
// programs' link places the section: program_layout.ld).
struct StaticBlockArea {
    BlockHeader header;
    unsigned char bytes[StaticBlockBytes];
};
static_assert(sizeof(StaticBlockArea) == StaticBlockSpan);
[[gnu::section(".bss.static_block")]] alignas(16) StaticBlockArea staticBlock;
bool staticBlockTaken;

} // namespace

BlockHeader* TakeStaticBlock(SIZE_T bytes) {
    if (staticBlockTaken || bytes > StaticBlockBytes ||
        BlockMapping(bytes) != BlockMapping(StaticBlockBytes)) {
        return nullptr;
    }
    staticBlockTaken = true;
    return &staticBlock.header;
}

bool IsStaticBlock(const BlockHeader* header) {
    return header == &staticBlock.header;
}

void GiveBackStaticBlock(void) {
    MarkUsable(&staticBlock, StaticBlockSpan);
    staticBlockTaken = false;
}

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
    if (block != staticBlock.bytes) {
        ULONG_PTR address = reinterpret_cast<ULONG_PTR>(block);
        Table()[FindIndex(address)] = address;
    }
    ++LocalBlockCount;
}

void ForgetLiveBlock(HLOCAL block) {
    // A second LocalFree of the block is then refused.
    if (block != staticBlock.bytes) {
        RemoveAt(FindIndex(reinterpret_cast<ULONG_PTR>(block)));
    }
    --LocalBlockCount;
}

// The header of a block LocalAlloc gave, or null.
BlockHeader* LiveBlockHeader(HLOCAL memory) {
    if (memory == staticBlock.bytes) {
        return staticBlockTaken ? &staticBlock.header : nullptr;
    }
    ULONG_PTR address = reinterpret_cast<ULONG_PTR>(memory);
    if (address == EmptySlot || Table()[FindIndex(address)] != address) {
        return nullptr;
    }
    BlockHeader* header = reinterpret_cast<BlockHeader*>(address) - 1;
    return header->tag == LiveTag ? header : nullptr;
}
