// The kept disk answers of listed contents: worked out off the GUI thread, dropped when the folder of
// a content's file changes, also while its check runs, and never kept across a clear.

#include "dazu/common/Routes/QVHContentCheckCache.h"

#include "qv/testing/BusTestEnvironment.h"
#include "qv/volumes/Volumes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

using namespace qv::dazu;
using qv::testing::waitUntil;

namespace {

class ContentCheckCache : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("a");
        QDir(dir.path()).mkpath("b");
        standardAccess = qv::volumes::accessCheck();
    }
    void TearDown() override { qv::volumes::accessCheck() = standardAccess; }
    QString put(const QString& name) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
        return path;
    }
    static QVariantMap content(const QString& id, const QString& path) {
        return {{"contentID", id}, {"fileType", 1}, {"fullPath", path}};
    }
    QTemporaryDir dir;
    std::function<bool(const std::string&, int)> standardAccess;
};

} // namespace

TEST_F(ContentCheckCache, AnswersComeFromTheWorkerAndFollowTheirFolder) {
    const QString a1 = put("a/1.pdf");
    const QString a2 = put("a/2.pdf");
    const QString b1 = put("b/1.pdf");
    const std::string readOnly = QFile::encodeName(dir.filePath("b")).toStdString();
    std::atomic<bool> onGuiThread{false};
    QThread* gui = QThread::currentThread();
    qv::volumes::accessCheck() = [&, readOnly](const std::string& p, int mode) {
        if (QThread::currentThread() == gui) onGuiThread = true;
        return !(p == readOnly && (mode & W_OK)) && standardAccess(p, mode);
    };
    QVHContentCheckCache cache;
    QSignalSpy checked(&cache, &QVHContentCheckCache::checked);
    QSignalSpy invalidated(&cache, &QVHContentCheckCache::invalidated);
    cache.request({content("A1", a1), content("A2", a2), content("B1", b1),
                   content("GONE", dir.filePath("a/3.pdf")), QVariantMap{{"fullPath", a1}}});
    EXPECT_FALSE(cache.cached("A1")); // nothing is read on the GUI thread
    ASSERT_TRUE(waitUntil([&] { return cache.cached("GONE").has_value(); }, 20000));
    EXPECT_FALSE(onGuiThread);
    EXPECT_EQ(cache.cached("A1"), (ContentCheck{true, true}));
    EXPECT_EQ(cache.cached("B1"), (ContentCheck{true, false})); // its folder is not writable
    EXPECT_EQ(cache.cached("GONE"), (ContentCheck{false, false}));
    EXPECT_EQ(checked.size(), 1);
    // Asked again: nothing is checked again.
    cache.request({content("A1", a1), content("B1", b1)});
    cache.waitForChecks();
    QCoreApplication::processEvents();
    EXPECT_EQ(checked.size(), 1);

    // A file of folder a goes: the answers of folder a are dropped, folder b's stay.
    QFile::remove(a2);
    ASSERT_TRUE(waitUntil([&] { return !invalidated.isEmpty(); }, 20000));
    QStringList dropped = invalidated.first().first().toStringList();
    dropped.sort();
    EXPECT_EQ(dropped, (QStringList{"A1", "A2", "GONE"}));
    EXPECT_FALSE(cache.cached("A2"));
    EXPECT_TRUE(cache.cached("B1"));
    cache.request({content("A2", a2)});
    ASSERT_TRUE(waitUntil([&] { return cache.cached("A2").has_value(); }, 20000));
    EXPECT_EQ(cache.cached("A2"), (ContentCheck{false, false}));

    // A clear forgets everything, also the answers of a check still under way.
    cache.request({content("A1", a1)});
    cache.clear();
    cache.waitForChecks();
    QCoreApplication::processEvents();
    EXPECT_FALSE(cache.cached("A1"));
    EXPECT_FALSE(cache.cached("B1"));
}

TEST_F(ContentCheckCache, AChangeWhileTheCheckRunsIsNotLost) {
    const QString a1 = put("a/1.pdf");
    std::mutex m;
    std::condition_variable cv;
    bool inCheck = false, release = false;
    qv::volumes::accessCheck() = [&](const std::string& p, int mode) {
        std::unique_lock lock(m);
        inCheck = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
        return standardAccess(p, mode);
    };
    QVHContentCheckCache cache;
    QSignalSpy checked(&cache, &QVHContentCheckCache::checked);
    QSignalSpy invalidated(&cache, &QVHContentCheckCache::invalidated);
    cache.request({content("A1", a1)});
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return inCheck; }));
    }
    // The file goes while its check holds the old answer. The kernel queues the folder's change for
    // every watcher at once, so once a watcher of the test's own has seen it, one more pass of the
    // event loop hands it to the cache before the answer arrives.
    QFileSystemWatcher own({dir.filePath("a")});
    QSignalSpy ownSaw(&own, &QFileSystemWatcher::directoryChanged);
    QFile::remove(a1);
    ASSERT_TRUE(waitUntil([&] { return !ownSaw.isEmpty(); }, 20000));
    QCoreApplication::processEvents();
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(waitUntil([&] { return !invalidated.isEmpty(); }, 20000));
    EXPECT_EQ(invalidated.first().first().toStringList(), QStringList{"A1"});
    EXPECT_TRUE(checked.isEmpty()); // the stale answer was never kept
    EXPECT_FALSE(cache.cached("A1"));
}
