// The journalled three-file move killed or failed at every one of its disk changes: after recovery in
// a fresh process the files and the store rows are exactly as before or as after, and no journal
// row and no staging name is left.

#include "register/files/Errors.h"
#include "register/files/FileJournal.h"

#include "QVDBManager/DataStackManager.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cerrno>
#include <map>

using namespace qv::reg;

namespace {

// relative path -> content hash; "content:<file name>" -> number of such contents; "journal" -> rows
using Snapshot = std::map<std::string, std::string>;

struct ChildRun {
    bool killed = false;
    int result = -1;
    int changes = -1;
};

ChildRun runChild(const QStringList& args, const QString& fault) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_FS_FAULT"), fault);
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("QV_REGFILES_CHILD"), args);
    p.waitForFinished(30000);
    ChildRun r;
    r.killed = p.exitStatus() == QProcess::CrashExit;
    auto m = QRegularExpression(QStringLiteral("result=(\\d+) changes=(\\d+)"))
                 .match(QString::fromUtf8(p.readAll()));
    if (m.hasMatch()) {
        r.result = m.captured(1).toInt();
        r.changes = m.captured(2).toInt();
    }
    return r;
}

class KillLoop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariable("QV_REGFILES_CHILD").isEmpty());
        fresh();
    }

    void fresh() {
        tmp = std::make_unique<QTemporaryDir>();
        dir = tmp->path() + QStringLiteral("/data");
        store = tmp->path() + QStringLiteral("/store.sqlite");
        QDir().mkpath(dir + QStringLiteral("/out"));
        qv::db::DataStackManager::setUp(store).reset();
        for (int i = 1; i <= 3; ++i) {
            QFile f(dir + QStringLiteral("/src%1").arg(i));
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(1000 * i, char('a' + i)));
        }
        before = snapshot();
    }

    Snapshot snapshot() const {
        Snapshot s;
        QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            QFile f(p);
            QByteArray hash = "dir";
            if (it.fileInfo().isFile() && f.open(QIODevice::ReadOnly))
                hash = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
            s[p.mid(dir.size()).toStdString()] = hash.toStdString();
        }
        sqlite3* db = nullptr;
        sqlite3_open(store.toUtf8().constData(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT fileName, count(*) FROM Content GROUP BY fileName", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            s[std::string("content:") + reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                std::to_string(sqlite3_column_int(st, 1));
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, "SELECT count(*) FROM QVH_FILE_JOURNAL", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) > 0) s["journal"] = "rows";
        sqlite3_finalize(st);
        sqlite3_close(db);
        return s;
    }

    // The three files under their new names and the one content the move records.
    static Snapshot afterOf(const Snapshot& before) {
        Snapshot s;
        for (const auto& [k, v] : before) {
            QString key = QString::fromStdString(k);
            key.replace(QRegularExpression(QStringLiteral("^/src(\\d)$")), QStringLiteral("/out/dst\\1"));
            s[key.toStdString()] = v;
        }
        s["content:out"] = "1";
        return s;
    }

    void recover() {
        ChildRun r = runChild({QStringLiteral("recover"), store}, {});
        ASSERT_FALSE(r.killed);
        ASSERT_GE(r.result, 0);
    }

    std::unique_ptr<QTemporaryDir> tmp;
    QString dir, store;
    Snapshot before;
};

// Disk changes of the move: journal row, three links, the commit, three unlinks, the row deleted.
constexpr int kCommitChange = 5;

// Alone, and as one change of a batch (its row begun without waiting for the disk, closed with the
// batch's flush): the same disk changes, the same two outcomes.
TEST_F(KillLoop, EveryKillRecoversToBeforeOrAfter) {
    for (const QString mode : {QStringLiteral("move"), QStringLiteral("batched")}) {
        SCOPED_TRACE(mode.toStdString());
        fresh();
        ChildRun full = runChild({mode, dir, store}, QStringLiteral("count"));
        ASSERT_EQ(full.result, ActErr_OK);
        ASSERT_EQ(full.changes, 9);
        const Snapshot after = afterOf(before);
        EXPECT_EQ(snapshot(), after);

        for (int n = 1; n <= full.changes; ++n) {
            SCOPED_TRACE(n);
            fresh();
            ChildRun r = runChild({mode, dir, store}, QStringLiteral("kill@%1").arg(n));
            ASSERT_TRUE(r.killed);
            recover();
            // A kill before the commit rolls back; from the commit on, recovery rolls forward.
            EXPECT_EQ(snapshot(), n <= kCommitChange ? before : after);
            recover(); // repeatable
            EXPECT_EQ(snapshot(), n <= kCommitChange ? before : after);
        }
    }
}

TEST_F(KillLoop, AKillBetweenTheStoreCommitAndTheFileStepsRollsForwardToExactlyOneContent) {
    const Snapshot after = afterOf(before);
    ChildRun r =
        runChild({QStringLiteral("move"), dir, store}, QStringLiteral("kill@%1").arg(kCommitChange + 1));
    ASSERT_TRUE(r.killed);
    // The store change and the journal row's commit reached the file; no old name has gone yet.
    Snapshot killed = snapshot();
    EXPECT_EQ(killed["content:out"], "1");
    EXPECT_EQ(killed["journal"], "rows");
    EXPECT_TRUE(QFile::exists(dir + "/src1") && QFile::exists(dir + "/out/dst1"));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        recover();
        EXPECT_EQ(snapshot(), after);
    }
}

TEST_F(KillLoop, InjectedErrorsGiveTheirCodesAndTheBeforeState) {
    const Snapshot after = afterOf(before);
    struct Case {
        int err;
        ActionErr atLink;   // a link of a destination fails
        ActionErr atCommit; // the store transaction fails
    };
    const Case cases[] = {
        {ENOSPC, ActErr_OutOfDisk, ActErr_OutOfDisk},
        {EIO, ActErr_IoUnknownError, ActErr_DBCoreDataError},
        {EACCES, ActErr_NoPermissionError, ActErr_DBCoreDataError},
        {EEXIST, ActErr_SameNameFileExist, ActErr_DBCoreDataError},
        {EXDEV, ActErr_OK, ActErr_DBCoreDataError}, // a link across volumes falls back to a copy
    };
    for (const auto& c : cases) {
        for (int n = 1; n <= 9; ++n) {
            SCOPED_TRACE(testing::Message() << "errno " << c.err << " at change " << n);
            fresh();
            ChildRun r = runChild({QStringLiteral("move"), dir, store},
                                  QStringLiteral("errno:%1@%2").arg(c.err).arg(n));
            ASSERT_FALSE(r.killed);
            ActionErr expected = n == 1               ? (c.err == ENOSPC   ? ActErr_OutOfDisk
                                                         : c.err == EACCES ? ActErr_NoPermissionError
                                                         : c.err == EEXIST ? ActErr_CaseSensitiveError
                                                                           : ActErr_IoUnknownError)
                                 : n < kCommitChange  ? c.atLink
                                 : n == kCommitChange ? c.atCommit
                                                      : ActErr_OK; // after the commit the change is made
            EXPECT_EQ(r.result, expected);
            // Failures after the commit are retried at once; nothing is left for recovery.
            EXPECT_EQ(snapshot(), expected == ActErr_OK ? after : before);
            recover();
            EXPECT_EQ(snapshot(), expected == ActErr_OK ? after : before);
        }
    }
}

TEST_F(KillLoop, CrossVolumeMoveKilledAtEveryStep) {
    // The first link fails as across volumes: that file is staged as a copy beside its destination
    // and linked into place from there.
    const QString exdev = QStringLiteral("errno:%1@2").arg(EXDEV);
    ChildRun full = runChild({QStringLiteral("move"), dir, store}, exdev);
    ASSERT_EQ(full.result, ActErr_OK);
    ASSERT_GT(full.changes, 9);
    const Snapshot after = afterOf(before);
    ASSERT_EQ(snapshot(), after);
    EXPECT_NE(QFileInfo(dir + "/out/dst1").fileTime(QFileDevice::FileModificationTime), QDateTime());

    bool sawBefore = false, sawAfter = false;
    for (int n = 3; n <= full.changes; ++n) {
        SCOPED_TRACE(n);
        fresh();
        ChildRun r =
            runChild({QStringLiteral("move"), dir, store}, exdev + QStringLiteral(",kill@%1").arg(n));
        ASSERT_TRUE(r.killed);
        recover();
        const Snapshot s = snapshot();
        EXPECT_TRUE(s == before || s == after);
        sawBefore |= s == before;
        sawAfter |= s == after;
    }
    EXPECT_TRUE(sawBefore && sawAfter);
}

// A row left done by a batch goes in the transaction of the next row begun, or with the flush.
TEST(FileJournal, ARowClosedLaterGoesWithTheNextRowOrTheFlush) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto stack = qv::db::DataStackManager::setUp(dir.path() + QStringLiteral("/store.sqlite"));
    FileJournal journal(*stack);
    const auto ids = [&] {
        std::vector<qint64> out;
        const auto rows = journal.pending();
        for (const auto& r : rows.value())
            out.push_back(r.id);
        return out;
    };
    const auto a = journal.begin(QStringLiteral("a"), "[]");
    ASSERT_TRUE(a);
    journal.closeLater(*a);
    EXPECT_EQ(ids(), std::vector<qint64>{*a}) << "kept until a later write";
    const auto b = journal.begin(QStringLiteral("b"), "[]");
    ASSERT_TRUE(b);
    EXPECT_EQ(ids(), std::vector<qint64>{*b});
    journal.closeLater(*b);
    EXPECT_TRUE(journal.flushClosed());
    EXPECT_TRUE(ids().empty());
    EXPECT_TRUE(journal.flushClosed()) << "nothing left to flush";
}

} // namespace
