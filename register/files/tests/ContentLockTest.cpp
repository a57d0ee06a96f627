// The per-content lock: one holder per content across threads, nested holds on one thread, and
// contents that differ never waiting for each other.
#include "register/files/ContentLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using qv::reg::ContentLock;

namespace {
const QString kA = QStringLiteral("0A1B2C3D-0000-4000-8000-000000000001");
const QString kB = QStringLiteral("0A1B2C3D-0000-4000-8000-000000000002");
} // namespace

TEST(ContentLock, HoldersOfOneContentTakeTurns) {
    // Each thread reads, pauses and writes a shared count under the lock: a second holder inside
    // the same content's section would lose increments (and ThreadSanitizer reports the race).
    int count = 0;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                const ContentLock lock(kA);
                if (inside.fetch_add(1) != 0) overlapped = true;
                const int seen = count;
                std::this_thread::yield();
                count = seen + 1;
                inside.fetch_sub(1);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(count, 6 * 500);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(ContentLock::isHeld(kA));
}

TEST(ContentLock, NestedHoldsAndOtherContentsDoNotWait) {
    auto outer = std::make_unique<ContentLock>(kA);
    {
        const ContentLock inner(kA); // the same thread again: no wait
        EXPECT_TRUE(ContentLock::isHeld(kA));
    }
    EXPECT_TRUE(ContentLock::isHeld(kA)) << "the outer hold remains";
    // Another thread takes another content and ends while this one still holds the first (a wait
    // there would hang the test).
    std::thread other([] { const ContentLock lock(kB); });
    other.join();
    EXPECT_FALSE(ContentLock::isHeld(kB));
    // The same content from another thread is taken only once the outer hold ends.
    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        const ContentLock lock(kA);
        taken = true;
    });
    while (ContentLock::waiting(kA) != 1) // the waiter stands in the lock
        std::this_thread::yield();
    EXPECT_FALSE(taken.load());
    outer.reset();
    waiter.join();
    EXPECT_TRUE(taken.load());
    EXPECT_EQ(ContentLock::waiting(kA), 0);
    EXPECT_FALSE(ContentLock::isHeld(kA));
    const ContentLock none(QString()); // an empty id locks nothing
    EXPECT_FALSE(ContentLock::isHeld(QString()));
}
