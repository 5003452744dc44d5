/*
 * Keeps a list of live blocks beside the heap and checks their contents against a fixed pattern.
 * Allocate and Resize fill a block after the heap hands it over, and Resize and CheckContents
 * compare it with the run it was last given. Callers keep requests within LargestRequest and
 * indexes within the list, as neither is checked.
 */
#include "tests/heap/heap_shadow.h"

#include <cstring>

#include "heap/heap.h"
#include "tests/heap/heap_inspect.h"

namespace {

const std::vector<Byte>& Pattern() {
    static const std::vector<Byte> pattern = [] {
        std::vector<Byte> bytes(HeapShadow::LargestRequest + 256);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // The second term makes bytes 256 apart differ, which i * 7 alone would not.
            bytes[i] = static_cast<Byte>(i * 7 + i / 251);
        }
        return bytes;
    }();
    return pattern;
}

} // namespace

void HeapShadow::Fill(ShadowBlock* block) {
    block->offset = nextOffset_;
    // 89 is odd, so 256 fills in a row get different offsets: 0, 89, 178, 11 and so on.
    nextOffset_ = (nextOffset_ + 89) % 256;
    std::memcpy(block->pointer, Pattern().data() + block->offset, block->bytes);
}

bool HeapShadow::Intact(const ShadowBlock& block, UInt32 bytes) const {
    return std::memcmp(block.pointer, Pattern().data() + block.offset, bytes) == 0;
}

std::string HeapShadow::Allocate(UInt32 bytes) {
    Byte* p = static_cast<Byte*>(HeapAllocate(bytes));
    if (bytes == 0) {
        return p == nullptr ? "" : "allocation of 0 bytes gives a block";
    }
    if (p == nullptr) {
        return "allocation gives null";
    }
    ShadowBlock block{p, bytes, 0};
    Fill(&block);
    blocks_.push_back(block);
    return "";
}

std::string HeapShadow::Resize(std::size_t index, UInt32 bytes) {
    ShadowBlock& block = blocks_[index];
    // Read before the call, which may move or free the block.
    bool large = HeaderAt(block.pointer) == 0;
    Byte* p = static_cast<Byte*>(HeapResize(block.pointer, bytes));
    if (p == nullptr) {
        blocks_.erase(blocks_.begin() + static_cast<long>(index));
        if (bytes != 0) {
            return "resize gives null";
        }
        return large ? "" : "a small block resized to 0 goes";
    }
    block.pointer = p;
    // Growing from 100 to 300 bytes checks 100, as does shrinking from 300 to 100.
    UInt32 kept = bytes < block.bytes ? bytes : block.bytes;
    if (!Intact(block, kept)) {
        return "resize from " + std::to_string(block.bytes) + " to " + std::to_string(bytes) +
               " bytes lost contents";
    }
    block.bytes = bytes;
    Fill(&block);
    return "";
}

void HeapShadow::Release(std::size_t index) {
    HeapRelease(blocks_[index].pointer);
    // Later blocks move down one index.
    blocks_.erase(blocks_.begin() + static_cast<long>(index));
}

void HeapShadow::ReleaseAll() {
    while (!blocks_.empty()) {
        Release(blocks_.size() - 1);
    }
}

std::string HeapShadow::CheckContents() const {
    for (const ShadowBlock& block : blocks_) {
        if (!Intact(block, block.bytes)) {
            return "contents of a live block of " + std::to_string(block.bytes) + " bytes changed";
        }
    }
    return "";
}
