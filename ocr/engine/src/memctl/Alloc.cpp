// Tracked allocator: each block carries a small header in front of it that records the requested
// size, so no shared table (and no lock) is needed to answer msize__.
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"

#include <atomic>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Hands out malloc or calloc memory with a 16-byte header in front, and callers hold the address
// just after it. Plain, zeroed, aligned and resized blocks all come from allocate, so they share
// one layout and one failure hook. msize__ and free__ step back to the header and act only on the
// live magic, so they need the exact pointer that was handed out.
constexpr uint64_t kLiveMagic = 0x4752414C4C4F4321ull; // "GRALLOC!"
constexpr uint64_t kDeadMagic = 0x4752465245454421ull;

struct alignas(16) BlockHeader {
    size_t size;
    uint64_t magic;
};
static_assert(sizeof(BlockHeader) == 16);

BlockHeader* headerOf(void* block) {
    return reinterpret_cast<BlockHeader*>(static_cast<char*>(block) - sizeof(BlockHeader));
}

std::atomic<int64_t> failAt{0};
std::atomic<int64_t> allocationCount{0};

// True when the test hook asks this allocation to fail.
bool injectedFailure() {
    // While the hook is off the counter stands still. Once armed with 3, the first two allocations
    // succeed, the third returns null and later ones succeed again.
    if (failAt.load(std::memory_order_relaxed) == 0) return false;
    int64_t n = allocationCount.fetch_add(1, std::memory_order_relaxed) + 1;
    return n == failAt.load(std::memory_order_relaxed);
}

void* allocate(size_t size, bool zero) {
    if (injectedFailure()) return nullptr;
    if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
    void* raw = zero ? std::calloc(1, sizeof(BlockHeader) + size) : std::malloc(sizeof(BlockHeader) + size);
    if (!raw) return nullptr;
    auto* h = static_cast<BlockHeader*>(raw);
    h->size = size;
    h->magic = kLiveMagic;
    return h + 1;
}

} // namespace

namespace glyphread::memctl {

void failNthAllocation(int64_t n) {
    allocationCount.store(0, std::memory_order_relaxed);
    failAt.store(n < 0 ? 0 : n, std::memory_order_relaxed);
}

int64_t allocationsSinceArmed() {
    return allocationCount.load(std::memory_order_relaxed);
}

} // namespace glyphread::memctl

M7memctlWrapper::~M7memctlWrapper() = default;

extern "C" {

void* malloc__(size_t size, const char*, int) {
    return allocate(size, false);
}

void* calloc__(size_t count, size_t size, const char*, int) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return allocate(count * size, true);
}

// Returns 0 for null and for a block without the live magic, which looks the same as a live block
// of size 0.
size_t msize__(void* block, const char*, int) {
    if (!block) return 0;
    BlockHeader* h = headerOf(block);
    return h->magic == kLiveMagic ? h->size : 0;
}

void free__(void* block, const char*, int) {
    if (!block) return;
    BlockHeader* h = headerOf(block);
    if (h->magic != kLiveMagic) return; // not ours or already released
    h->magic = kDeadMagic;
    std::free(h);
}

// Always moves to a new block and zeroes the growth: from 10 to 16 bytes, bytes 10 to 15 are 0.
// When it returns null, including for newSize 0, the old block is untouched and still belongs to
// the caller.
void* realloc__(void* block, size_t newSize, const char* file, int line) {
    if (newSize == 0) return nullptr;
    void* fresh = allocate(newSize, true);
    if (!fresh) return nullptr;
    if (block) {
        size_t old = msize__(block, file, line);
        if (old != 0) std::memcpy(fresh, block, old < newSize ? old : newSize);
        free__(block, file, line);
    }
    return fresh;
}

// The alignment argument is dropped; callers get the alignment malloc gives, which the 16-byte
// header preserves up to 16 bytes.
void* _aligned_malloc__(size_t size, size_t, const char* file, int line) {
    return malloc__(size, file, line);
}

void* _aligned_calloc__(size_t count, size_t size, size_t, const char* file, int line) {
    return calloc__(count, size, file, line);
}

void _aligned_free__(void* block, const char* file, int line) {
    free__(block, file, line);
}

void mm_init(void) {}
void mm_end(void) {}

} // extern "C"
