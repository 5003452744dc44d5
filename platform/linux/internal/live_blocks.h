// The blocks LocalAlloc gives out: each in a mapping of its own behind a
// small header that records its exact size. The layer keeps its own table of
// the live blocks, and a few freed mappings for reuse.
#pragma once

#include "platform/linux/kernel/memory.h"
#include "platform/memory.h"

// 16 bytes keep the block on a 16-byte boundary.
struct BlockHeader {
    DWORD tag;
    SIZE_T size;    // as asked
    SIZE_T mapping; // bytes mapped, header included
    DWORD unused;
};
static_assert(sizeof(BlockHeader) == 16);

constexpr DWORD LiveTag = 0x4B4C424C; // "LBLK"

// The largest block offered: the mapping's size must fit in a word.
constexpr SIZE_T LargestBlock = 0x7FFF0000;

// The mapping a block of bytes takes, header included: whole pages.
inline SIZE_T BlockMapping(SIZE_T bytes) {
    return kernel::PageRound(sizeof(BlockHeader) + bytes);
}

// The count of LocalAlloc blocks not yet given back.
extern long LocalBlockCount;
// The slots of the table of live blocks, a power of two: it starts in the
// layer's own data and grows by mapping one twice the size.
extern SIZE_T LiveTableCapacity;

// Makes room in the table for one more block; false when the system has no
// memory for a larger table.
bool ReserveLiveBlock(void);
// Enters a block in the table (after ReserveLiveBlock), or takes it out.
void RecordLiveBlock(HLOCAL block);
void ForgetLiveBlock(HLOCAL block);
// The header of a block LocalAlloc gave and that is still live, or null. A
// pointer is looked up in the table before anything in front of it is read.
BlockHeader* LiveBlockHeader(HLOCAL memory);

// A kept mapping of exactly that size, most recent first, or null.
void* TakeKeptMapping(SIZE_T mapping);
// Keeps a freed mapping for reuse, or unmaps it (when too large, or the
// oldest kept one when there is no room).
void KeepMapping(void* base, SIZE_T mapping);
