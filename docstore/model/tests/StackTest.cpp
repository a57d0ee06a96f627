#include "Fixture.h"

#include "QVDBManager/Constants.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace qv::db;
using qvdbtest::dumpStore;
using qvdbtest::freshStorePath;
using qvdbtest::openStore;

namespace {
ErrorKind::Case statusError(DataStackManager& s, QString* url = nullptr) {
    try {
        s.checkStoreStatus();
    } catch (const QVCoreDataError& e) {
        if (url) *url = e.kind().text();
        return e.kind().kind();
    }
    return ErrorKind::unknown;
}
} // namespace

TEST(Stack, NewStoreIsCreatedInWalModeWithItsVersionRow) {
    const QString path = freshStorePath();
    auto stack = openStore(path);
    EXPECT_TRUE(stack->isNewStore());
    ASSERT_TRUE(QFileInfo(path).isFile());

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_close(db);

    auto rows =
        stack->mainContext().fetchObjects<QVDBVersionInfoMO>(FetchRequest(QVEntityName::dbVersionInfo));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FLOAT_EQ(rows[0]->doubleValue("dbVersion"), 1.0f);
    EXPECT_FLOAT_EQ(rows[0]->doubleValue("dbLevel"), 10.0f);
    EXPECT_FLOAT_EQ(rows[0]->doubleValue("dbRelease"), 1.0f);
    EXPECT_EQ(rows[0]->stringValue("dbVL"), "V1.0L10");
    EXPECT_EQ(rows[0]->stringValue("platform"), "Mac");

    // Writing the same version again updates the row instead of adding one.
    stack->performAndWait([](TransactionContext& t) {
        t.updateDBVersion(DBVersion{1, 10, 1}, DBVersion{1, 10, 1});
    });
    EXPECT_EQ(stack->fetchCount(FetchRequest(QVEntityName::dbVersionInfo)), 1);

    // Reopening does not seed again.
    stack.reset();
    auto again = openStore(path);
    EXPECT_FALSE(again->isNewStore());
    EXPECT_EQ(again->fetchCount(FetchRequest(QVEntityName::dbVersionInfo)), 1);
}

TEST(Stack, StatusCheckReportsMissingAndUnwritableItems) {
    const QString path = freshStorePath();
    auto stack = openStore(path);
    EXPECT_EQ(statusError(*stack), ErrorKind::unknown);

    // A read-only companion file (judged by the injectable check: CI runs as root).
    QString failing;
    stack->setWritableCheck([&](const QString& p) { return !p.endsWith("-wal"); });
    if (QFileInfo::exists(path + "-wal")) {
        EXPECT_EQ(statusError(*stack, &failing), ErrorKind::dbNotWritable);
        EXPECT_TRUE(failing.endsWith("QuvindraDazu.sqlite-wal"));
    }
    stack->setWritableCheck([&](const QString& p) { return p != path; });
    EXPECT_EQ(statusError(*stack, &failing), ErrorKind::dbNotWritable);
    EXPECT_EQ(failing, fileURLForPath(path, false));

    // A transaction on an unwritable store does not start.
    bool ran = false;
    try {
        stack->performAndWait([&](TransactionContext&) { ran = true; });
        ADD_FAILURE() << "transaction ran";
    } catch (const QVCoreDataError& e) {
        EXPECT_EQ(e.kind().kind(), ErrorKind::dbNotWritable);
    }
    EXPECT_FALSE(ran);
    stack->setWritableCheck(nullptr);

    // The file removed while the program runs, then a folder in its place.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(statusError(*stack, &failing), ErrorKind::dbNotExists);
    EXPECT_EQ(failing, fileURLForPath(path, false));
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_EQ(statusError(*stack), ErrorKind::dbNotExists);
}

TEST(Stack, FolderPathTakenByAFileFailsWithFolderNotExists) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("blocked"));
    QFile f(dir + "/Managed");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    try {
        DataStackManager::create(dir + "/Managed/QuvindraDazu.sqlite");
        FAIL() << "opened";
    } catch (const QVCoreDataError& e) {
        ASSERT_EQ(e.kind().kind(), ErrorKind::internalError);
        try {
            std::rethrow_exception(e.kind().error());
        } catch (const QVCoreDataError& inner) {
            EXPECT_EQ(inner.kind().kind(), ErrorKind::folderNotExists);
            EXPECT_EQ(inner.kind().text(), fileURLForPath(dir + "/Managed", true));
        }
    }
}

TEST(Stack, ObjectIdsSurviveReopenAndAreNeverReused) {
    const QString path = freshStorePath();
    QString first, second;
    {
        auto stack = openStore(path);
        std::shared_ptr<QVFolderMO> a, b;
        stack->performAndWait([&](TransactionContext& t) {
            a = t.create<QVFolderMO>([](QVFolderMO& f) { f.setValue("name", "A"); });
            b = t.create<QVFolderMO>([](QVFolderMO& f) { f.setValue("name", "B"); });
            EXPECT_TRUE(a->objectID().isTemporaryID());
        });
        first = a->stringObjectID();
        second = b->stringObjectID();
        EXPECT_FALSE(a->objectID().isTemporaryID());
        EXPECT_TRUE(first.startsWith("x-qvstore://" + stack->storeUUID() + "/Folder/p"));
        stack->performAndWait([&](TransactionContext& t) { t.deleteStringObjectIDs({second}); });
    }
    auto stack = openStore(path);
    auto a = stack->fetchExistingObject<QVFolderMO>(first);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name(), "A");
    EXPECT_EQ(a->stringObjectID(), first);
    EXPECT_FALSE(stack->fetchExistingObject(second));
    std::shared_ptr<QVFolderMO> created;
    stack->performAndWait([&](TransactionContext& t) { created = t.create<QVFolderMO>(); });
    const QString third = created->stringObjectID();
    auto c = stack->fetchExistingObject<QVFolderMO>(third);
    ASSERT_TRUE(c);
    EXPECT_NE(c->stringObjectID(), second);
    EXPECT_GT(c->objectID().primaryKey, ObjectID::fromURIRepresentation(second)->primaryKey);
}

TEST(Stack, ALaterSaveShowsInTheMainContext) {
    auto stack = openStore();
    QString id;
    stack->performAndWait([&](TransactionContext& t) {
        id = t.create<QVLabelMO>([](QVLabelMO& l) { l.setValue("name", "old"); })
                 ->objectID()
                 .uriRepresentation();
    });
    // the text form is taken after the commit
    stack->performAndWait([&](TransactionContext& t) {
        auto l = t.fetchObjects<QVLabelMO>(FetchRequest(QVEntityName::label));
        ASSERT_EQ(l.size(), 1u);
        id = l[0]->stringObjectID();
    });
    auto label = stack->fetchExistingObject<QVLabelMO>(id);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->stringValue("name"), "old");
    stack->performAndWait([&](TransactionContext& t) {
        t.update<QVLabelMO>(ObjectID(*ObjectID::fromURIRepresentation(id)),
                            [](QVLabelMO& l) { l.setValue("name", "new"); });
    });
    EXPECT_EQ(stack->fetchExistingObject<QVLabelMO>(id)->stringValue("name"), "new");
}
