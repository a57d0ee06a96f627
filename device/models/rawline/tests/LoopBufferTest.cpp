// The raw-line page buffers: the ring's reads, writes, wrap-around, end of data, time-outs and
// cancel; the output buffer's completion; one writer and one reader on two threads.

#include "qv/device/QVDevCtlWren_LoopBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <thread>
#include <vector>

using namespace qv;
using namespace qv::device;

namespace {

// Fills a reserved block of `ring` with `n` bytes counting on from `next`.
void writeBlock(QVDevCtlWren_LoopBuffer& ring, uint32_t n, uint8_t& next, bool end) {
    char* block = nullptr;
    ASSERT_EQ(ring.GetBlockPtrToWrite(&block, 0), QV_BUF_OK);
    for (uint32_t i = 0; i < n; ++i)
        block[i] = char(next++);
    ASSERT_EQ(ring.EndWriteBlock(n, end), QV_BUF_OK);
}

TEST(RawLineRing, ReadsWrapAroundAndTheEndOfDataShortensTheLastRead) {
    ManualClock clock;
    QVDevCtlWren_LoopBuffer ring(&clock);
    ASSERT_EQ(ring.ResetBuffer(4, 2, 3), QV_BUF_OK); // blocks of 8 bytes, 24 in all
    uint8_t next = 0;
    for (int i = 0; i < 3; ++i)
        writeBlock(ring, 8, next, false);
    EXPECT_EQ(ring.FreeBytes(), 0u);
    // A full ring: the writer waits until its time-out, counted from the call.
    char* block = nullptr;
    const uint64_t before = clock.nowMicros();
    EXPECT_EQ(ring.GetBlockPtrToWrite(&block, 1), QV_BUF_TIMEOUT);
    EXPECT_EQ(block, nullptr);
    EXPECT_GE(clock.nowMicros() - before, 1000000u);
    // Read 20, consume 16 (the last 4 are read again), then a block wraps to the ring's start.
    char out[24] = {};
    uint32_t read = 0;
    bool end = true;
    ASSERT_EQ(ring.ReadBuffer(out, 20, &read, &end, 0), QV_BUF_OK);
    EXPECT_EQ(read, 20u);
    EXPECT_FALSE(end);
    ASSERT_EQ(ring.FinishReadBuf(16), QV_BUF_OK);
    writeBlock(ring, 8, next, false); // at the ring's first block again
    writeBlock(ring, 5, next, true);  // the last, short block
    ASSERT_EQ(ring.ReadBuffer(out, 24, &read, &end, 0), QV_BUF_OK);
    // What is left is 8 + 8 + 5 bytes, from 16 on, across the ring's end.
    EXPECT_EQ(read, 21u);
    EXPECT_TRUE(end);
    for (uint32_t i = 0; i < read; ++i)
        EXPECT_EQ(uint8_t(out[i]), 16 + i) << i;
    ASSERT_EQ(ring.FinishReadBuf(read), QV_BUF_OK);
    // An empty ring after the end: nothing, and the end.
    ASSERT_EQ(ring.ReadBuffer(out, 4, &read, &end, 0), QV_BUF_OK);
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(end);
    EXPECT_EQ(ring.ReadBuffer(nullptr, 4, &read, &end, 0), QV_BUF_BAD_ARGUMENT);
}

TEST(RawLineRing, WaitsEndOnTimeOutsAndCancels) {
    ManualClock clock;
    QVDevCtlWren_LoopBuffer ring(&clock);
    ASSERT_EQ(ring.ResetBuffer(4, 2, 2), QV_BUF_OK);
    char out[8];
    uint32_t n = 7;
    bool end = true;
    EXPECT_EQ(ring.ReadBuffer(out, 8, &n, &end, 2), QV_BUF_TIMEOUT);
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(end);
    // Discarding counts its time-out from the last progress.
    uint8_t next = 0;
    writeBlock(ring, 8, next, false);
    EXPECT_EQ(ring.FreeBuffer(12, &n, &end, 1), QV_BUF_TIMEOUT);
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(ring.FreeBytes(), 16u);
    // With room left the writer gets its block even when a cancel is asked; then the waits give up.
    ring.RequestCancel();
    char* block = nullptr;
    EXPECT_EQ(ring.GetBlockPtrToWrite(&block, 0), QV_BUF_OK);
    EXPECT_EQ(ring.GetBlockPtrToWrite(&block, 0), QV_BUF_OK);
    EXPECT_EQ(ring.GetBlockPtrToWrite(&block, 0), QV_BUF_CANCELLED);
    EXPECT_TRUE(ring.WriterCancelled());
    EXPECT_EQ(ring.ReadBuffer(out, 8, &n, &end, kBufWaitForever), QV_BUF_CANCELLED);
    EXPECT_TRUE(ring.ReaderCancelled());
    // A reset clears the flags.
    ASSERT_EQ(ring.ResetBuffer(4, 2, 2), QV_BUF_OK);
    EXPECT_FALSE(ring.ReaderCancelled());
    EXPECT_EQ(ring.FreeBytes(), 16u);
}

TEST(RawLineRing, ABlockWrittenIntoAnEmptyRingCanDropItsFirstBytes) {
    ManualClock clock;
    QVDevCtlWren_LoopBuffer ring(&clock);
    ASSERT_EQ(ring.ResetBuffer(4, 2, 2), QV_BUF_OK);
    char* block = nullptr;
    ASSERT_EQ(ring.GetBlockPtrToWrite(&block, 0), QV_BUF_OK);
    std::iota(block, block + 8, char(0));
    ASSERT_EQ(ring.EndWriteBlockAndSkipByte(8, 3, true), QV_BUF_OK);
    EXPECT_EQ(ring.FilledBytes(), 5u);
    EXPECT_EQ(ring.FreeBytes(), 11u);
    char out[8] = {};
    uint32_t n = 0;
    bool end = false;
    ASSERT_EQ(ring.ReadBuffer(out, 8, &n, &end, 0), QV_BUF_OK);
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(out[0], 3);
    EXPECT_TRUE(end);
}

// One writer and one reader, as the scanning and an imaging thread use the ring: every byte arrives
// once and in order.
TEST(RawLineRing, OneWriterAndOneReaderOnTwoThreads) {
    QVDevCtlWren_LoopBuffer ring; // the system clock
    ASSERT_EQ(ring.ResetBuffer(16, 4, 3), QV_BUF_OK);
    constexpr uint32_t kBlocks = 200;
    std::thread writer([&] {
        uint8_t next = 0;
        for (uint32_t b = 0; b < kBlocks; ++b) {
            char* block = nullptr;
            if (ring.GetBlockPtrToWrite(&block, kBufWaitForever) != QV_BUF_OK) return;
            for (uint32_t i = 0; i < 64; ++i)
                block[i] = char(next++);
            ring.EndWriteBlock(64, b + 1 == kBlocks);
        }
    });
    std::vector<uint8_t> got;
    char out[40];
    for (;;) {
        uint32_t n = 0;
        bool end = false;
        ASSERT_EQ(ring.ReadBuffer(out, sizeof out, &n, &end, 60), QV_BUF_OK);
        got.insert(got.end(), out, out + n);
        ring.FinishReadBuf(n);
        if (end || n == 0) break;
    }
    writer.join();
    ASSERT_EQ(got.size(), size_t(kBlocks) * 64);
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], uint8_t(i)) << i;
}

TEST(RawLineOutput, TheBlockIsHandedOutOnceCompleteAndNeverAMultipleOf4096Long) {
    ManualClock clock;
    QVDevCtlWren_AutoBuffer out(&clock);
    const std::vector<char> bytes(8192, 'x');
    ASSERT_EQ(out.WriteBuffer(bytes.data(), 4096, false), QV_BUF_OK);
    ASSERT_EQ(out.WriteBuffer(bytes.data(), 4096, false), QV_BUF_OK);
    ASSERT_EQ(out.WriteBuffer(bytes.data(), 0, true), QV_BUF_OK); // only marks completion
    char* block = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(out.OutputPtr(&block, &size), QV_BUF_OK);
    ASSERT_EQ(size, 8193u);
    EXPECT_EQ(block[8191], 'x');
    EXPECT_EQ(block[8192], 0);
    std::free(block);
    // An empty completed buffer hands out one zero byte.
    ASSERT_EQ(out.ResetBuffer(), QV_BUF_OK);
    ASSERT_EQ(out.WriteBuffer(bytes.data(), 0, true), QV_BUF_OK);
    ASSERT_EQ(out.OutputPtr(&block, &size), QV_BUF_OK);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(block[0], 0);
    std::free(block);
    // After the cancel nothing is appended and the wait gives up.
    ASSERT_EQ(out.ResetBuffer(), QV_BUF_OK);
    out.RequestCancel();
    EXPECT_EQ(out.WriteBuffer(bytes.data(), 10, false), QV_BUF_CANCELLED);
    EXPECT_EQ(out.Size(), 0u);
    EXPECT_EQ(out.OutputPtr(&block, &size), QV_BUF_CANCELLED);
}

} // namespace
