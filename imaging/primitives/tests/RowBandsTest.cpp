/*
 * Runs ForEachRowBand over jobs from zero rows to several thousand and records what the callback
 * sees. Per-row counters show that the bands cover the rows without gap or overlap, while the call
 * count and the set of thread ids are compared with a band count worked out separately from the
 * library's constants.
 */
#include <qv/pixel/RowBands.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

struct BandCase {
    int rows;
    size_t rowBytes;
};

TEST(RowBands, EveryRowIsWorkedOnceAndLargePagesSpreadOverThreads) {
    const int processors = qv::pixel::ProcessorsForRowBands();
    const BandCase cases[] = {{0, size_t(1) << 22}, {1, size_t(1) << 22},    {3, size_t(1) << 21},
                              {1000, 16},           {1001, size_t(1) << 14}, {4676, 9915}};
    for (const BandCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.rows << " rows of " << c.rowBytes << " bytes, " << processors << " processors");
        std::vector<std::atomic<int>> worked(size_t(c.rows));
        std::mutex lock;
        std::set<std::thread::id> threads;
        int calls = 0;
        qv::pixel::ForEachRowBand(c.rows, c.rowBytes, [&](int first, int end) {
            {
                // Callbacks may run at the same time, so the set and the call counter need the
                // lock; the row counters are atomic and do not.
                std::lock_guard<std::mutex> g(lock);
                threads.insert(std::this_thread::get_id());
                ++calls;
            }
            ASSERT_LE(0, first);
            ASSERT_LT(first, end);
            ASSERT_LE(end, c.rows);
            for (int y = first; y < end; ++y)
                ++worked[size_t(y)];
        });
        for (int y = 0; y < c.rows; ++y)
            ASSERT_EQ(worked[size_t(y)].load(), 1) << "row " << y;
        const size_t bytes = size_t(c.rows) * c.rowBytes;
        // The tightest limit wins: one row of 4 MiB still gives a single band, and a job below
        // kMinRowBandBytes is raised from 0 to 1.
        const int wanted = std::min({qv::pixel::kMaxRowBands, processors, c.rows,
                                     int(std::max<size_t>(1, bytes / qv::pixel::kMinRowBandBytes))});
        EXPECT_EQ(calls, c.rows == 0 ? 0 : wanted);
        // As many distinct threads as bands means that no thread took two.
        EXPECT_EQ(int(threads.size()), c.rows == 0 ? 0 : wanted);
    }
}

} // namespace
