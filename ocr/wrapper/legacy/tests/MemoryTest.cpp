// The memory-control layer of the older build: the system mode every caller gets, and the pool
// block format that mm_init, msize__ and free__ handle.
#include "glyphreadlegacy/M7memctl.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <vector>

// The header's fields are packed: they are read through copies.
using glyphreadlegacy::memctl::PoolHeader;

// malloc__ may hand out more than the 10 bytes asked for, and realloc__ must carry over all of
// them, so the test measures the block with msize__ before it grows it.
TEST(LegacyMemory, ReallocToMoreCopiesTheOldUsableSizeAndZeroesTheRest) {
    auto* old = static_cast<uint8_t*>(malloc__(10, __FILE__, __LINE__));
    ASSERT_NE(old, nullptr);
    const size_t usable = msize__(old, __FILE__, __LINE__);
    ASSERT_EQ(usable, malloc_usable_size(old));
    // The pattern covers the whole usable size and not just 10 bytes; otherwise a copy cut off at
    // the requested size would pass unseen. The i + 1 keeps the first byte from being 0, which a
    // missing copy could also produce.
    for (size_t i = 0; i < usable; ++i)
        old[i] = static_cast<uint8_t>(i + 1);
    auto* grown = static_cast<uint8_t*>(realloc__(old, 100, __FILE__, __LINE__));
    ASSERT_NE(grown, nullptr);
    for (size_t i = 0; i < usable; ++i)
        ASSERT_EQ(grown[i], static_cast<uint8_t>(i + 1)) << i;
    // Standard realloc leaves the added bytes undefined. Here everything from the old usable size
    // up to byte 99 must read as zero.
    for (size_t i = usable; i < 100; ++i)
        ASSERT_EQ(grown[i], 0) << i;
    free__(grown, __FILE__, __LINE__);
}

TEST(LegacyMemory, ReallocToZeroGivesNullAndKeepsTheBlock) {
    auto* block = static_cast<uint8_t*>(calloc__(4, 4, __FILE__, __LINE__));
    ASSERT_NE(block, nullptr);
    block[15] = 7;
    // A size of 0 returns null but does not release the block, so the caller still owns it and has
    // to free it. Code that takes the null as "already freed" would leak.
    EXPECT_EQ(realloc__(block, 0, __FILE__, __LINE__), nullptr);
    block[0] = 1; // still ours
    EXPECT_EQ(block[15], 7);
    free__(block, __FILE__, __LINE__);
}

TEST(LegacyMemory, AlignedFormsServeSixteenOnly) {
    // Alignments 1 and 8 are refused as well, although a block aligned to 16 would satisfy them:
    // the value has to be 16 exactly.
    for (size_t alignment : {1u, 8u, 32u, 64u}) {
        EXPECT_EQ(_aligned_malloc__(40, alignment, __FILE__, __LINE__), nullptr) << alignment;
        EXPECT_EQ(_aligned_calloc__(4, 10, alignment, __FILE__, __LINE__), nullptr) << alignment;
    }
    void* a = _aligned_malloc__(40, 16, __FILE__, __LINE__);
    auto* c = static_cast<uint8_t*>(_aligned_calloc__(4, 10, 16, __FILE__, __LINE__));
    ASSERT_TRUE(a && c);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 16, 0u);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(c[i], 0);
    _aligned_free__(a, __FILE__, __LINE__);
    _aligned_free__(c, __FILE__, __LINE__);
    _aligned_free__(nullptr, __FILE__, __LINE__);
    free__(nullptr, __FILE__, __LINE__);
}

TEST(LegacyMemory, RefusesCountsWhoseProductOverflows) {
    // With a 64-bit size_t, (2^63 - 1) * 3 wraps to 2^63 - 3, so the refusal has to come from the
    // two counts and not from their wrapped product.
    EXPECT_EQ(calloc__(SIZE_MAX / 2, 3, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(_aligned_calloc__(SIZE_MAX / 4, 8, 16, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(msize__(nullptr, __FILE__, __LINE__), 0u);
}

TEST(LegacyMemory, PoolModeNeedsTwoHeadersOfRegion) {
    // 39 bytes is one short of two 20-byte headers. The array is aligned to 16, which leaves its
    // size as the reason no pool is set up; malloc__ then serves from the system heap.
    alignas(16) uint8_t small[39];
    mm_init(small, sizeof small);
    EXPECT_EQ(glyphreadlegacy::memctl::currentHeap(), nullptr);
    void* system = malloc__(8, __FILE__, __LINE__);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(msize__(system, __FILE__, __LINE__), malloc_usable_size(system));
    free__(system, __FILE__, __LINE__);
}

TEST(LegacyMemory, PoolBlocksCarryTheirHeadersAndMergeWhenFreed) {
    // The 0xEE fill makes sure that a zero read from a header was written by mm_init and was not
    // there before.
    std::vector<uint8_t> region(400, 0xEE);
    mm_init(region.data(), region.size());
    ASSERT_EQ(glyphreadlegacy::memctl::currentHeap(), region.data());
    PoolHeader first;
    std::memcpy(&first, region.data(), sizeof first);
    EXPECT_EQ(int64_t(first.startMark), 0xAA);
    EXPECT_EQ(int64_t(first.endMark), 0x55);
    EXPECT_EQ(int64_t(first.size), 360u);
    EXPECT_EQ(int64_t(first.inUse), 0);
    // The region closes with a header of size 0 marked as in use, at 400 - 20 = 380. The one free
    // block between the two headers has 400 - 2 * 20 = 360 bytes.
    PoolHeader end;
    std::memcpy(&end, region.data() + 380, sizeof end);
    EXPECT_EQ(int64_t(end.previousSize), 360u);
    EXPECT_EQ(int64_t(end.size), 0u);
    EXPECT_EQ(int64_t(end.inUse), 1);

    void* a = malloc__(10, __FILE__, 77); // rounded up to 12
    void* b = malloc__(30, __FILE__, 78);
    ASSERT_EQ(a, region.data() + 20);
    // Sizes round up to a multiple of 4, so 10 becomes 12 and 30 becomes 32. The second block
    // starts after the first header, 12 bytes and its own header: 20 + 12 + 20 = 52.
    ASSERT_EQ(b, region.data() + 52);
    EXPECT_EQ(msize__(a, __FILE__, __LINE__), 12u);
    EXPECT_EQ(msize__(b, __FILE__, __LINE__), 32u);
    PoolHeader ha;
    std::memcpy(&ha, region.data(), sizeof ha);
    EXPECT_EQ(int64_t(ha.inUse), 1);
    EXPECT_EQ(int64_t(ha.line), 77u);
    // A block outside the pool has no size there and is not released by it.
    uint8_t outside[32] = {};
    // The pointer lies 20 bytes into the array, so a header read in front of it still falls inside
    // the array.
    EXPECT_EQ(msize__(outside + 20, __FILE__, __LINE__), 0u);

    free__(b, __FILE__, __LINE__); // merges with the free rest after it
    PoolHeader hb;
    std::memcpy(&hb, region.data() + 32, sizeof hb);
    EXPECT_EQ(int64_t(hb.inUse), 0);
    // What is left is 360 minus the 12 bytes still held by a and the 20 of b's own header, which
    // gives 328.
    EXPECT_EQ(int64_t(hb.size), 360u - 12 - 20);
    free__(a, __FILE__, __LINE__);
    std::memcpy(&ha, region.data(), sizeof ha);
    EXPECT_EQ(int64_t(ha.size), 360u);
    EXPECT_EQ(int64_t(ha.line), 0u);
    // The pool has to be closed before the vector goes out of scope, or later calls would allocate
    // from released memory.
    mm_end();
    EXPECT_EQ(glyphreadlegacy::memctl::currentHeap(), nullptr);
}
