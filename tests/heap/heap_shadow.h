// A shadow of the blocks a test holds in the block heap. Each live block is
// filled with a run of one pattern from an offset of its own, so a block that
// loses its contents, overlaps another or is reached by the heap's own words
// shows as changed contents. The model test and the heap's fuzz target both
// drive the heap through it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "support/types.h"

struct ShadowBlock {
    Byte* pointer;
    UInt32 bytes;
    UInt32 offset; // where the block's run starts in the pattern
};

class HeapShadow {
  public:
    // The largest request whose contents the pattern covers.
    static constexpr UInt32 LargestRequest = 0x10000 + 70000;

    // Each returns what went wrong, or "" when the heap did as it must.
    // HeapAllocate: null exactly for 0 bytes; any other block is filled and
    // kept.
    std::string Allocate(UInt32 bytes);
    // HeapResize of live block index: what the block held, up to the new
    // size, survives; null comes back only for a large block resized to 0,
    // which is then gone.
    std::string Resize(std::size_t index, UInt32 bytes);
    // HeapRelease of live block index.
    void Release(std::size_t index);
    void ReleaseAll();
    // Every live block still holds what it was filled with.
    std::string CheckContents() const;

    const std::vector<ShadowBlock>& blocks() const { return blocks_; }

  private:
    void Fill(ShadowBlock* block);
    bool Intact(const ShadowBlock& block, UInt32 bytes) const;

    std::vector<ShadowBlock> blocks_;
    UInt32 nextOffset_ = 0;
};
