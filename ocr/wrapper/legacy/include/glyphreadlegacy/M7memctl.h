// The memory-control layer of the older engine build. Every allocation of the build goes through it.
// It forwards to the system allocator (the system mode) unless mm_init has handed it a memory region
// of the caller's to carve blocks from (the pool mode), which it keeps until mm_end.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "glyphread/GrExport.h"

GR_BEGIN_C

// file and line name the caller's source position; they are accepted for diagnostics only.
GR_API void* malloc__(size_t size, const char* file, int line);
// The whole usable block is zeroed, not only count x size bytes; null when count x size overflows.
GR_API void* calloc__(size_t count, size_t size, const char* file, int line);
// A new size of 0 gives null and leaves the block as it was. Otherwise a new zeroed block receives
// min(new size, usable size of the old block) bytes and the old block is released; null keeps it.
GR_API void* realloc__(void* block, size_t newSize, const char* file, int line);
// The usable size of the block as the allocator reports it (at least the requested size).
GR_API size_t msize__(void* block, const char* file, int line);
GR_API void free__(void* block, const char* file, int line);
// Only an alignment of 16 is served (the system's blocks are 16-byte aligned); any other gives null.
GR_API void* _aligned_malloc__(size_t size, size_t alignment, const char* file, int line);
GR_API void* _aligned_calloc__(size_t count, size_t size, size_t alignment, const char* file, int line);
GR_API void _aligned_free__(void* block, const char* file, int line);
// The pool mode over region; a region under two block headers (40 bytes) leaves the system mode.
GR_API void mm_init(void* region, size_t size);
// Back to the system mode; every pool is forgotten.
GR_API void mm_end(void);

GR_END_C

#ifdef __cplusplus
namespace glyphreadlegacy::memctl {

// The header in front of every block of a pool (packed, 20 bytes).
#pragma pack(push, 1)
struct PoolHeader {
    uint8_t startMark; // 0xAA
    uint32_t previousSize;
    uint32_t size;  // data bytes after the header
    uint16_t inUse; // 0 free, 1 in use
    uint32_t line;  // source line of the allocation, 0 when free
    uint32_t reserved;
    uint8_t endMark; // 0x55
};
#pragma pack(pop)
static_assert(sizeof(PoolHeader) == 20);

constexpr uint8_t kStartMark = 0xAA;
constexpr uint8_t kEndMark = 0x55;

// The region of the pool in use, null in the system mode.
void* currentHeap();

} // namespace glyphreadlegacy::memctl
#endif
