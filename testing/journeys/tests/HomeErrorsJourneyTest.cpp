// What the home window shows when the registration engine fails it, read from the screen through the
// accessibility bus: an engine that joined the bus and then stops answering ends the folder tree's
// wait within its bound with the message that offers Retry, and Retry loads the tree once the engine
// runs again.
#include "Journey.h"

#include <QDir>
#include <QSet>

#include <csignal>
#include <sys/stat.h>

namespace qv::journeys {
namespace {

// Whether `pid` holds the lock of a settings file, as /proc/locks lists it ("1: FLOCK  ADVISORY  WRITE
// <pid> <major>:<minor>:<inode> ..."; a waiter's line has "->" before its type). Settings files are
// locked through "<name>.plist.lock" in the suite's runtime folder, while they are written.
bool holdsSettingsLock(pid_t pid) {
    QSet<QByteArray> settingsLocks;
    const QDir runtime(QString::fromStdString(qv::paths::runtimeDir()));
    for (const QFileInfo& file : runtime.entryInfoList({QStringLiteral("*.plist.lock")}, QDir::Files)) {
        struct stat st {};
        if (::stat(QFile::encodeName(file.filePath()).constData(), &st) == 0)
            settingsLocks.insert(QByteArray::number(qulonglong(st.st_ino)));
    }
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return false;
    const QByteArray own = QByteArray::number(pid);
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() <= 5 || fields[1] == "->" || fields[4] != own) continue;
        const QList<QByteArray> file = fields[5].split(':'); // major, minor, inode
        if (file.size() == 3 && settingsLocks.contains(file[2])) return true;
    }
    return false;
}

// Whether `pid` is stopped by a signal (state "T" in /proc/<pid>/stat, after the name's ")").
bool isStopped(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) == "T";
}

class HomeErrorsJourney : public Journey {
protected:
    void TearDown() override {
        // A stopped engine takes no signal to end until it runs again.
        if (stopped_ > 0) ::kill(stopped_, SIGCONT);
        Journey::TearDown();
    }
    pid_t stopped_ = 0;
};

TEST_F(HomeErrorsJourney, AnEngineThatStopsAnsweringEndsTheFolderTreeWithRetry) {
    if (!startAccessibility())
        GTEST_SKIP() << "the accessibility bus (at-spi2-core) or python3-pyatspi is missing";
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    startEngine();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const pid_t engine =
        QVXPCService::registeredProcessID(QString::fromLatin1(qv::xpc::QVXPC_PROCESS_DBREGISTE));
    ASSERT_GT(engine, 0);
    // The engine stops between two pieces of work, as a hung one would. Stopped while it writes a
    // settings file (the name table among them), it would also hold up every program that writes
    // there, which is not what this journey is about: then it runs on a moment and is stopped again.
    bool stoppedFree = false;
    int tries = 0;
    for (; tries < 200 && !stoppedFree; ++tries) {
        ASSERT_EQ(::kill(engine, SIGSTOP), 0);
        stopped_ = engine;
        ASSERT_TRUE(waitFor([&] { return isStopped(engine); })) << "the engine did not stop";
        stoppedFree = !holdsSettingsLock(engine);
        if (!stoppedFree) {
            ::kill(engine, SIGCONT);
            QThread::msleep(20);
        }
    }
    ASSERT_TRUE(stoppedFree) << "the engine was writing a settings file whenever it was stopped";
    std::printf("the engine was stopped between two writes at try %d\n", tries);

    QElapsedTimer waited;
    waited.start();
    startHome(accessibleEnvironment(), false);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const QString message = QStringLiteral("The library's folders could not be read: the registration "
                                           "service did not answer. Press Retry to ask "
                                           "again.");
    // The folder tree's request ends when the bus gives up handing it to the stopped engine (10 s)
    // or at the tree's own bound (30 s), whichever is first; the message follows at once.
    EXPECT_TRUE(waitFor([&] { return accessibleTexts().contains(message); }, 30000 + 15000))
        << "no Retry message within the folder tree's bound; the labels shown: "
        << accessibleTexts().join(" | ").toStdString() << screen("no-retry-message");
    EXPECT_TRUE(accessibleTexts(QStringLiteral("push button")).contains(QStringLiteral("Retry")));
    // "This Computer" holds no folder.
    const QString homeFolder = QFileInfo(home_).fileName();
    EXPECT_FALSE(sidebar().contains(homeFolder));
    std::printf("the Retry message showed %.1f s after the home application started\n",
                double(waited.elapsed()) / 1000.0);

    ASSERT_EQ(::kill(engine, SIGCONT), 0);
    stopped_ = 0;
    ASSERT_TRUE(waitFor([&] { return pressAccessible(QStringLiteral("Retry")); }))
        << "Retry could not be pressed" << screen("no-retry");
    EXPECT_TRUE(waitFor([&] { return sidebar().contains(homeFolder); }))
        << "Retry did not load the folders: " << sidebar().join(u'\n').toStdString() << screen("no-folders");
    EXPECT_FALSE(accessibleTexts().contains(message));
}

} // namespace
} // namespace qv::journeys
