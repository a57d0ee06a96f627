// The memory-control layer: the system mode forwards to the system allocator; the pool mode carves
// blocks with 20-byte headers out of one region the caller gave to mm_init.
#include "glyphreadlegacy/M7memctl.h"

// The engine's header declares the newer build's allocator; its class is defined here as well.
#define mm_init mm_init_of_the_newer_build
#include "glyphread/Memory.h"
#undef mm_init

#include <malloc.h>

#include <cstdlib>
#include <cstring>

using glyphreadlegacy::memctl::kEndMark;
using glyphreadlegacy::memctl::kStartMark;
using glyphreadlegacy::memctl::PoolHeader;

namespace {

constexpr size_t kHeader = sizeof(PoolHeader);

struct Pool {
    uint8_t* start = nullptr;
    size_t size = 0;
    uint8_t* cursor = nullptr; // header where the next claim starts
};

// The pool mode is set up by a single caller before any work; it has no lock of its own.
Pool gPool;

bool intact(const PoolHeader* h) {
    return h->startMark == kStartMark && h->endMark == kEndMark;
}

void writeHeader(uint8_t* at, uint32_t previous, uint32_t size, uint16_t inUse, uint32_t line) {
    PoolHeader h{kStartMark, previous, size, inUse, line, 0, kEndMark};
    std::memcpy(at, &h, kHeader);
}

PoolHeader readHeader(const uint8_t* at) {
    PoolHeader h;
    std::memcpy(&h, at, kHeader);
    return h;
}

uint8_t* poolEnd() {
    return gPool.start + gPool.size - kHeader; // the end header
}

// True when block lies inside the current pool's data.
bool ownedByPool(const void* block) {
    if (!gPool.start) return false;
    const auto* p = static_cast<const uint8_t*>(block);
    return p >= gPool.start + kHeader && p < poolEnd();
}

// The merged size of the free block at `at` and the free blocks after it; -1 when a broken mark
// stops the walk.
int64_t mergedFreeSize(uint8_t* at, uint32_t size) {
    int64_t merged = size;
    uint8_t* next = at + kHeader + size;
    while (next < poolEnd()) {
        const PoolHeader n = readHeader(next);
        if (!intact(&n)) return -1;
        if (n.inUse) break;
        merged += n.size + kHeader;
        next += kHeader + n.size;
    }
    return merged;
}

// Claims `need` bytes at the header `at` when it is free; gives the data or null.
void* claimAt(uint8_t* at, uint32_t need, int line) {
    PoolHeader h = readHeader(at);
    if (!intact(&h) || h.inUse) return nullptr;
    const int64_t merged = mergedFreeSize(at, h.size);
    if (merged < 0) return nullptr;
    uint8_t* after = at + kHeader + merged;
    if (merged < need) {
        writeHeader(at, h.previousSize, static_cast<uint32_t>(merged), 0, 0);
        if (after <= poolEnd()) {
            PoolHeader a = readHeader(after);
            a.previousSize = static_cast<uint32_t>(merged);
            std::memcpy(after, &a, kHeader);
        }
        return nullptr;
    }
    if (merged - need < static_cast<int64_t>(kHeader)) {
        writeHeader(at, h.previousSize, static_cast<uint32_t>(merged), 1, static_cast<uint32_t>(line));
        gPool.cursor = gPool.start;
    } else {
        writeHeader(at, h.previousSize, need, 1, static_cast<uint32_t>(line));
        uint8_t* rest = at + kHeader + need;
        const auto restSize = static_cast<uint32_t>(merged - need - kHeader);
        writeHeader(rest, need, restSize, 0, 0);
        PoolHeader a = readHeader(after);
        a.previousSize = restSize;
        std::memcpy(after, &a, kHeader);
        gPool.cursor = rest;
    }
    return at + kHeader;
}

// First fit from the roving cursor to the pool's end, then from the start back to the cursor.
void* poolAllocate(size_t size, int line) {
    if (size > UINT32_MAX - 3) return nullptr;
    const auto need = static_cast<uint32_t>((size + 3) & ~size_t{3});
    uint8_t* const begin = gPool.cursor ? gPool.cursor : gPool.start;
    for (int pass = 0; pass < 2; ++pass) {
        uint8_t* at = pass == 0 ? begin : gPool.start;
        uint8_t* const stop = pass == 0 ? poolEnd() : begin;
        while (at < stop) {
            if (void* p = claimAt(at, need, line)) return p;
            const PoolHeader h = readHeader(at);
            if (!intact(&h)) return nullptr;
            at += kHeader + h.size;
        }
    }
    return nullptr;
}

void poolFree(void* block) {
    uint8_t* at = static_cast<uint8_t*>(block) - kHeader;
    const PoolHeader h = readHeader(at);
    if (!intact(&h)) return;
    const int64_t merged = mergedFreeSize(at, h.size);
    if (merged < 0) return;
    writeHeader(at, h.previousSize, static_cast<uint32_t>(merged), 0, 0);
    uint8_t* after = at + kHeader + merged;
    if (after <= poolEnd()) {
        PoolHeader a = readHeader(after);
        a.previousSize = static_cast<uint32_t>(merged);
        std::memcpy(after, &a, kHeader);
    }
    gPool.cursor = at;
}

size_t usableSize(void* block) {
    if (!block) return 0;
    if (gPool.start) {
        if (!ownedByPool(block)) return 0;
        const PoolHeader h = readHeader(static_cast<uint8_t*>(block) - kHeader);
        return intact(&h) ? h.size : 0;
    }
    return malloc_usable_size(block);
}

} // namespace

namespace glyphreadlegacy::memctl {

void* currentHeap() {
    return gPool.start;
}

} // namespace glyphreadlegacy::memctl

M7memctlWrapper::~M7memctlWrapper() = default;

extern "C" {

void* malloc__(size_t size, const char*, int line) {
    if (gPool.start) return poolAllocate(size, line);
    return std::malloc(size);
}

void* calloc__(size_t count, size_t size, const char* file, int line) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    void* block = malloc__(count * size, file, line);
    if (block) std::memset(block, 0, usableSize(block));
    return block;
}

void* realloc__(void* block, size_t newSize, const char* file, int line) {
    if (newSize == 0) return nullptr;
    void* fresh = calloc__(1, newSize, file, line);
    if (!fresh) return nullptr;
    if (block) {
        const size_t old = usableSize(block);
        if (old != 0) {
            std::memcpy(fresh, block, old < newSize ? old : newSize);
            free__(block, file, line);
        }
    }
    return fresh;
}

size_t msize__(void* block, const char*, int) {
    return static_cast<uint32_t>(usableSize(block));
}

void free__(void* block, const char*, int) {
    if (!block) return;
    if (gPool.start) {
        if (ownedByPool(block)) poolFree(block);
        return;
    }
    std::free(block);
}

void* _aligned_malloc__(size_t size, size_t alignment, const char* file, int line) {
    if (alignment != 16) return nullptr;
    return malloc__(size, file, line);
}

void* _aligned_calloc__(size_t count, size_t size, size_t alignment, const char* file, int line) {
    if (alignment != 16) return nullptr;
    return calloc__(count, size, file, line);
}

void _aligned_free__(void* block, const char* file, int line) {
    if (block) free__(block, file, line);
}

void mm_init(void* region, size_t size) {
    if (!region || size < 2 * kHeader || size > UINT32_MAX) return;
    auto* start = static_cast<uint8_t*>(region);
    const auto data = static_cast<uint32_t>(size - 2 * kHeader);
    writeHeader(start, 0, data, 0, 0);
    writeHeader(start + size - kHeader, data, 0, 1, 0);
    gPool = Pool{start, size, start};
}

void mm_end(void) {
    gPool = Pool{};
}

} // extern "C"
