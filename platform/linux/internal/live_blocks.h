// The blocks LocalAlloc gives out: each behind a small header that records
// its exact size, in a mapping of its own or, for one of the heap's regions,
// in the layer's static block. The layer keeps its own table of the live
// mapped blocks, and a few freed mappings for reuse.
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
SIZE_T LiveTableCapacity(void);

// Makes room in the table for one more mapped block; false when the system
// has no memory for a larger table.
bool ReserveLiveBlock(void);
// Enters a block in the table (a mapped one after ReserveLiveBlock), or
// takes it out; the static block is only counted.
void RecordLiveBlock(HLOCAL block);
void ForgetLiveBlock(HLOCAL block);
// The header of a block LocalAlloc gave and that is still live, or null. A
// pointer is looked up in the table before anything in front of it is read.
BlockHeader* LiveBlockHeader(HLOCAL memory);

// The static block: one block of up to StaticBlockBytes in the layer's own
// data, so that a run whose heap needs a single region maps nothing. It
// serves only a block that would take as many pages of a mapping of its own
// (a smaller one would leave most of it unused), and is handed out again
// once freed. It needs no slot in the table: it is known by its address.
constexpr SIZE_T StaticBlockBytes = 64 * 1024;
// The static block's header and bytes, header included.
constexpr SIZE_T StaticBlockSpan = sizeof(BlockHeader) + StaticBlockBytes;
// The static block's header for a block of bytes, now taken; null when it is
// taken already or the block is not one for it.
BlockHeader* TakeStaticBlock(SIZE_T bytes);
// Whether header is the static block's.
bool IsStaticBlock(const BlockHeader* header);
// Makes the static block free again (its block was freed).
void GiveBackStaticBlock(void);

// A kept mapping of exactly that size, most recent first, or null.
void* TakeKeptMapping(SIZE_T mapping);
// Keeps a freed mapping for reuse, or unmaps it (when too large, or the
// oldest kept one when there is no room).
void KeepMapping(void* base, SIZE_T mapping);
