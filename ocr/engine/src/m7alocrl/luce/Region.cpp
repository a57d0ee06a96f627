#include "m7alocrl/luce/Region.h"

#include "glyphread/Memory.h"

#include <cstdint>

namespace glyphread::morph {
namespace {

struct MEM_BLOCK {
    uint32_t used;
    uint32_t size;
    unsigned char* data;
    MEM_BLOCK* next;
};

constexpr size_t kBlockSize = 0x20000;
MEM_BLOCK* top_mem_blockp = nullptr;
MEM_BLOCK* current_mem_blockp = nullptr;

MEM_BLOCK* new_mem_block(size_t size) {
    if (size > UINT32_MAX - sizeof(MEM_BLOCK)) return nullptr;
    auto* b = static_cast<MEM_BLOCK*>(GR_MALLOC(sizeof(MEM_BLOCK) + size));
    if (!b) return nullptr;
    b->used = 0;
    b->size = static_cast<uint32_t>(size);
    b->data = reinterpret_cast<unsigned char*>(b + 1);
    b->next = nullptr;
    if (current_mem_blockp)
        current_mem_blockp->next = b;
    else
        top_mem_blockp = b;
    current_mem_blockp = b;
    return b;
}

} // namespace

void* memalloc(size_t bytes) {
    // Records stay 8-byte aligned: each request is carved in whole 8-byte steps.
    size_t need = (bytes + 7) & ~size_t(7);
    if (need < bytes) return nullptr;
    MEM_BLOCK* b = current_mem_blockp;
    if (!b || need >= size_t(b->size - b->used)) {
        b = new_mem_block(bytes > kBlockSize ? bytes : kBlockSize);
        if (!b) return nullptr;
    }
    void* p = b->data + b->used;
    b->used += static_cast<uint32_t>(need < b->size - b->used ? need : b->size - b->used);
    return p;
}

void memfreeall() {
    for (MEM_BLOCK* b = top_mem_blockp; b;) {
        MEM_BLOCK* n = b->next;
        GR_FREE(b);
        b = n;
    }
    top_mem_blockp = current_mem_blockp = nullptr;
}

size_t memallocsize() {
    size_t sum = 0;
    for (MEM_BLOCK* b = top_mem_blockp; b; b = b->next)
        sum += b->used;
    return sum;
}

size_t memblocksize() {
    return kBlockSize;
}

size_t current_block_size() {
    return current_mem_blockp ? current_mem_blockp->size : 0;
}

} // namespace glyphread::morph
