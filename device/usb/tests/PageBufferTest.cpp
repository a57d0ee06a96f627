/*
 * Checks that PageBuffer grows on demand, keeps its bytes in order and refuses sizes past its cap.
 * One test appends in uneven steps and compares the content, the other overshoots the cap and
 * looks for the earlier bytes. Each calls release() when done.
 */
#include "qv/device/PageBuffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using qv::device::PageBuffer;

TEST(PageBuffer, GrowsAcrossAppendsAndKeepsTheBytesInOrder) {
    std::vector<uint8_t> bytes(200000);
    std::iota(bytes.begin(), bytes.end(), uint8_t(0));
    PageBuffer page;
    EXPECT_TRUE(page.append(bytes.data(), 0)); // an empty read leaves the buffer empty
    EXPECT_EQ(page.size, 0u);
    EXPECT_TRUE(page.append(bytes.data(), 10));
    EXPECT_EQ(page.capacity, PageBuffer::kFirstCapacity);
    EXPECT_TRUE(page.append(bytes.data() + 10, bytes.size() - 10));
    ASSERT_EQ(page.size, bytes.size());
    EXPECT_GE(page.capacity, bytes.size());
    EXPECT_EQ(std::vector<uint8_t>(page.data, page.data + page.size), bytes);
    page.release();
    EXPECT_EQ(page.data, nullptr);
    EXPECT_EQ(page.size, 0u);
}

TEST(PageBuffer, RefusesToGrowPastThePageCapAndStaysUnchanged) {
    const uint8_t head[4] = {1, 2, 3, 4};
    PageBuffer page;
    // With 4 bytes held, kMaxBytes - 3 more would end one byte over the cap.
    ASSERT_TRUE(page.append(head, 4));
    // Refused before anything is read from the source, so no such block needs to exist.
    EXPECT_FALSE(page.append(head, PageBuffer::kMaxBytes - 3));
    // 4 + SIZE_MAX wraps round to 3, so a cap check on the plain sum would accept this.
    EXPECT_FALSE(page.append(head, SIZE_MAX));
    EXPECT_EQ(page.size, 4u);
    EXPECT_EQ(page.data[3], 4);
    page.release();
}
