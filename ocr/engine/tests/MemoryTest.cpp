/*
 * Checks the allocator that records block sizes, and the growable ArrayList, through their C-style
 * calls. The allocator tests read the recorded size back with GR_MSIZE after allocating and
 * reallocating. A successful GR_REALLOC replaces the block, so the tests carry on with the
 * returned pointer and free that one. The list test is one long sequence on a single list, where a
 * step relies on the contents left by the steps before it.
 */
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

TEST(GlyphreadTrackedAllocator, RecordsSizesAndReallocCopiesTheSmallerSize) {
    auto* p = static_cast<uint8_t*>(GR_MALLOC(8));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GR_MSIZE(p), 8u);
    std::memset(p, 0xAB, 8);

    auto* bigger = static_cast<uint8_t*>(GR_REALLOC(p, 16));
    ASSERT_NE(bigger, nullptr);
    EXPECT_EQ(GR_MSIZE(bigger), 16u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bigger[i], 0xAB) << i;
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(bigger[i], 0) << i; // zero-filled beyond the old size

    auto* smaller = static_cast<uint8_t*>(GR_REALLOC(bigger, 4));
    ASSERT_NE(smaller, nullptr);
    EXPECT_EQ(GR_MSIZE(smaller), 4u);
    EXPECT_EQ(smaller[3], 0xAB);

    // Size 0 refuses and keeps the old block alive and recorded.
    EXPECT_EQ(GR_REALLOC(smaller, 0), nullptr);
    EXPECT_EQ(GR_MSIZE(smaller), 4u);
    GR_FREE(smaller);

    // Null counts as an empty block: its size is 0, freeing it is accepted, and reallocating it
    // acts as a first allocation.
    EXPECT_EQ(GR_MSIZE(nullptr), 0u);
    GR_FREE(nullptr);
    auto* fresh = static_cast<uint8_t*>(GR_REALLOC(nullptr, 3));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(GR_MSIZE(fresh), 3u);
    GR_FREE(fresh);
}

TEST(GlyphreadTrackedAllocator, CallocRecordsTheProductAndRefusesOverflow) {
    void* p = GR_CALLOC(3, 5);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GR_MSIZE(p), 15u);
    GR_FREE(p);
    // Four times SIZE_MAX / 2 does not fit in size_t, so null must come back instead of a block of
    // the wrapped size.
    EXPECT_EQ(GR_CALLOC(SIZE_MAX / 2, 4), nullptr);

    void* a = _aligned_calloc__(2, 24, 16, __FILE__, __LINE__);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(GR_MSIZE(a), 48u);
    _aligned_free__(a, __FILE__, __LINE__);
}

TEST(GlyphreadTrackedAllocator, ManyThreadsAllocateAtOnce) {
    // Sizes live with each block, so concurrent use needs no shared table.
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int i = 1; i < 2000; ++i) {
                void* p = GR_MALLOC(static_cast<size_t>(i + t));
                ASSERT_EQ(GR_MSIZE(p), static_cast<size_t>(i + t));
                // Thread 7 starts with 8 bytes and shrinks to 2, while later rounds grow, so both
                // directions run concurrently.
                p = GR_REALLOC(p, 2 * static_cast<size_t>(i));
                ASSERT_EQ(GR_MSIZE(p), 2 * static_cast<size_t>(i));
                GR_FREE(p);
            }
        });
    }
    for (auto& th : threads)
        th.join();
}

TEST(GlyphreadArrayList, GrowsByTwentyAndKeepsOrder) {
    ArrayList list;
    ArrayList_Init(&list, sizeof(int));
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(ArrayList_Add(&list, &i), 1);
    EXPECT_EQ(list.capacity, 20);
    // The first 20 elements fill the capacity exactly; the 21st forces the step to 40.
    int v = 20;
    ASSERT_EQ(ArrayList_Add(&list, &v), 1);
    EXPECT_EQ(list.capacity, 40);
    EXPECT_EQ(list.count, 21);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(*static_cast<int*>(ArrayList_Get(&list, i)), i);

    int x = 99;
    ArrayList_InsertAt(&list, 1, &x);
    EXPECT_EQ(*static_cast<int*>(ArrayList_Get(&list, 1)), 99);
    EXPECT_EQ(*static_cast<int*>(ArrayList_Get(&list, 2)), 1);
    ArrayList_InsertAt(&list, 500, &x); // past the end appends
    EXPECT_EQ(*static_cast<int*>(ArrayList_Get(&list, list.count - 1)), 99);

    // Remove takes only the first equal element.
    ArrayList_Remove(&list, &x);
    EXPECT_EQ(*static_cast<int*>(ArrayList_Get(&list, 1)), 1);
    EXPECT_TRUE(ArrayList_Contains(&list, &x));

    // One 99 is left, at index 21 behind 0 to 20. Removing it makes 21 the count, and an index
    // equal to the count already reads as null.
    const int last = list.count - 1;
    ArrayList_RemoveAt(&list, last);
    EXPECT_EQ(list.count, last);
    EXPECT_EQ(ArrayList_Get(&list, last), nullptr);
    ArrayList_RemoveAt(&list, 1000); // beyond the count: nothing

    ArrayList_Sort(&list, [](const void* a, const void* b) {
        return *static_cast<const int*>(b) - *static_cast<const int*>(a);
    });
    EXPECT_EQ(*static_cast<int*>(ArrayList_Get(&list, 0)), 20);

    // Clear drops the elements but keeps the buffer for reuse; Release gives up the buffer and the
    // capacity too.
    ArrayList_Clear(&list);
    EXPECT_EQ(list.count, 0);
    EXPECT_NE(list.buffer, nullptr);
    ArrayList_Release(&list);
    EXPECT_EQ(list.buffer, nullptr);
    EXPECT_EQ(list.capacity, 0);
}
