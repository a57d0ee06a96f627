/*
 * Exercises the store stack against real SQLite files: creating and reopening a store, status
 * checks, object IDs, completion of an older schema, merging into the main context, callbacks and
 * the shared instance. Changes go through transaction blocks and are read back through the main
 * context, a later block or a new stack on the same path. Object IDs are temporary inside the
 * block that creates an object and permanent after its commit, which decides where a test may take
 * an ID. Two tests also open the file with plain SQLite, to inspect or alter it without the model
 * layer.
 */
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
// Turns the outcome of a status check into a value that can be compared. ErrorKind::unknown stands
// for "nothing was thrown"; url is then left untouched and still holds the text of an earlier
// call.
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

TEST(DocStoreStack, NewStoreIsCreatedInWalModeWithItsVersionRow) {
    const QString path = freshStorePath();
    auto stack = openStore(path);
    EXPECT_TRUE(stack->isNewStore());
    ASSERT_TRUE(QFileInfo(path).isFile());

    // A second, read-only connection asks SQLite itself. WAL mode is recorded in the database
    // file, so a fresh connection reports "wal" without having set it.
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
    // The text joins version 1.0 and level 10 into V1.0L10; release 1 does not appear in it.
    EXPECT_EQ(rows[0]->stringValue("dbVL"), "V1.0L10");
    EXPECT_EQ(rows[0]->stringValue("platform"), "Mac");

    // Writing the same version again updates the row instead of adding one.
    stack->performAndWait([](TransactionContext& t) {
        t.updateDBVersion(DBVersion{1, 10, 1}, DBVersion{1, 10, 1});
    });
    EXPECT_EQ(stack->fetchCount(FetchRequest(QVEntityName::dbVersionInfo)), 1);

    // Reopening does not seed again.
    stack.reset();
    // The first stack is destroyed before this open, so isNewStore() is judged on an existing file
    // and the count of 1 on the row left in it.
    auto again = openStore(path);
    EXPECT_FALSE(again->isNewStore());
    EXPECT_EQ(again->fetchCount(FetchRequest(QVEntityName::dbVersionInfo)), 1);
}

TEST(DocStoreStack, StatusCheckReportsMissingAndUnwritableItems) {
    const QString path = freshStorePath();
    auto stack = openStore(path);
    EXPECT_EQ(statusError(*stack), ErrorKind::unknown);

    // A read-only companion file (judged by the injectable check: CI runs as root).
    QString failing;
    stack->setWritableCheck([&](const QString& p) { return !p.endsWith("-wal"); });
    // A -wal file is not present at all times, so this case runs only when there is one. The error
    // then names the companion file, not the main one.
    if (QFileInfo::exists(path + "-wal")) {
        EXPECT_EQ(statusError(*stack, &failing), ErrorKind::dbNotWritable);
        EXPECT_TRUE(failing.endsWith("QuvindraDazu.sqlite-wal"));
    }
    // Now only the main file is refused. The check receives plain paths, while the error text
    // carries the file URL of the same path.
    stack->setWritableCheck([&](const QString& p) { return p != path; });
    EXPECT_EQ(statusError(*stack, &failing), ErrorKind::dbNotWritable);
    EXPECT_EQ(failing, fileURLForPath(path, false));

    // A transaction on an unwritable store does not start.
    bool ran = false;
    // The flag shows that the check comes before the block and not merely before the commit: a
    // block that had started would leave ran true even if the call threw later.
    try {
        stack->performAndWait([&](TransactionContext&) { ran = true; });
        ADD_FAILURE() << "transaction ran";
    } catch (const QVCoreDataError& e) {
        EXPECT_EQ(e.kind().kind(), ErrorKind::dbNotWritable);
    }
    EXPECT_FALSE(ran);
    // Clears the injected check, so that the next cases are decided by what is on disk.
    stack->setWritableCheck(nullptr);

    // The file removed while the program runs, then a folder in its place.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(statusError(*stack, &failing), ErrorKind::dbNotExists);
    EXPECT_EQ(failing, fileURLForPath(path, false));
    // mkpath() makes a directory with the store's own name. Something exists at the path again,
    // yet the kind stays dbNotExists, because a folder does not count as a store file.
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_EQ(statusError(*stack), ErrorKind::dbNotExists);
}

// An empty plain file takes the name Managed, so the store's folder cannot exist there. The error
// comes in two layers: the outer one has kind internalError and carries the original exception,
// which must be rethrown to read folderNotExists and the folder's URL.
TEST(DocStoreStack, FolderPathTakenByAFileFailsWithFolderNotExists) {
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

TEST(DocStoreStack, ObjectIdsSurviveReopenAndAreNeverReused) {
    const QString path = freshStorePath();
    QString first, second;
    {
        auto stack = openStore(path);
        std::shared_ptr<QVFolderMO> a, b;
        // The pointers are held outside the block because the IDs are still temporary within it;
        // the same objects give their permanent IDs after the commit.
        stack->performAndWait([&](TransactionContext& t) {
            a = t.create<QVFolderMO>([](QVFolderMO& f) { f.setValue("name", "A"); });
            b = t.create<QVFolderMO>([](QVFolderMO& f) { f.setValue("name", "B"); });
            EXPECT_TRUE(a->objectID().isTemporaryID());
        });
        first = a->stringObjectID();
        second = b->stringObjectID();
        EXPECT_FALSE(a->objectID().isTemporaryID());
        EXPECT_TRUE(first.startsWith("x-qvstore://" + stack->storeUUID() + "/Folder/p"));
        // Deletes the newer folder before closing. A plain SQLite key is the largest existing one
        // plus one, so with A at 1 and B at 2 the next folder would get 2 again. The last check of
        // the test asks for a greater key than B's, here at least 3.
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

TEST(DocStoreStack, ALaterSaveShowsInTheMainContext) {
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
    // Loads the label into the main context before the second change. The final fetch must give
    // "new" although the old value was already read there, so a save has to refresh what that
    // context holds.
    auto label = stack->fetchExistingObject<QVLabelMO>(id);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->stringValue("name"), "old");
    stack->performAndWait([&](TransactionContext& t) {
        t.update<QVLabelMO>(ObjectID(*ObjectID::fromURIRepresentation(id)),
                            [](QVLabelMO& l) { l.setValue("name", "new"); });
    });
    EXPECT_EQ(stack->fetchExistingObject<QVLabelMO>(id)->stringValue("name"), "new");
}

TEST(DocStoreStack, AnOlderFileGainsTheMissingTablesAndColumnsKeepingItsRows) {
    const QString path = freshStorePath();
    QString id;
    {
        auto stack = openStore(path);
        std::shared_ptr<QVDocumentMO> doc;
        stack->performAndWait([&](TransactionContext& t) {
            doc = t.create<QVDocumentMO>([](QVDocumentMO& d) { d.setValue("title", "kept"); });
        });
        id = doc->stringObjectID();
    }
    // The stack is closed by now, so plain SQLite can change the schema. Without one column and
    // one join table, the file has the shape of one made before they existed.
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    ASSERT_EQ(sqlite3_exec(db,
                           "ALTER TABLE \"Content\" DROP COLUMN \"title3\"; DROP TABLE \"Z_Content_labels\";",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto stack = openStore(path);
    auto doc = stack->fetchExistingObject<QVDocumentMO>(id);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->title(), "kept");
    // Rows that predate the column read as null for it, while their other values stay.
    EXPECT_TRUE(doc->value("title3").isNull());
    stack->performAndWait([&](TransactionContext& t) {
        auto d = t.fetchExistingObject<QVDocumentMO>(id);
        // Writes to both restored parts: the column takes a value and the join table a row. The
        // save would fail if either were still absent.
        d->setValue("title3", "new column");
        d->addObject("labels", t.create<QVLabelMO>());
    });
    EXPECT_EQ(
        stack->fetchCount(FetchRequest(QVEntityName::content, Predicate::equal("title3", "new column"))), 1);
}

TEST(DocStoreStack, TemporaryIdsNeverNameAnythingOutsideTheirTransaction) {
    auto stack = openStore();
    QString temporary;
    std::shared_ptr<QVLabelMO> label;
    stack->performAndWait([&](TransactionContext& t) {
        label = t.create<QVLabelMO>();
        temporary = label->stringObjectID();
        // Before the commit the ID has an empty store part and a t where a saved ID has p and its
        // key.
        EXPECT_TRUE(temporary.startsWith("x-qvstore:///Label/t"));
        // Both lookups run while the transaction is still open. Neither resolves the text, since a
        // temporary ID has a meaning only to the context that made it.
        EXPECT_FALSE(stack->managedObjectID(temporary));
        EXPECT_FALSE(stack->mainContext().fetchExistingObject(temporary));
    });
    EXPECT_NE(label->stringObjectID(), temporary);
    EXPECT_FALSE(stack->fetchExistingObject(temporary));
    stack->performAndWait([&](TransactionContext& t) { EXPECT_FALSE(t.fetchExistingObject(temporary)); });
}

TEST(DocStoreStack, MainContextFollowsSavesForLoadedAndUnloadedObjects) {
    auto stack = openStore();
    std::shared_ptr<QVFolderMO> folder;
    stack->performAndWait([&](TransactionContext& t) { folder = t.create<QVFolderMO>(); });
    const QString id = folder->stringObjectID();
    auto mainFolder = stack->fetchExistingObject<QVFolderMO>(id);
    ASSERT_TRUE(mainFolder);
    // Reading contents() loads the empty relationship, so the merge below has to refresh a list
    // already in memory instead of filling one on first use.
    EXPECT_TRUE(mainFolder->contents().empty());
    stack->performAndWait([&](TransactionContext& t) {
        auto f = t.fetchExistingObject<QVFolderMO>(id);
        f->setValue("name", "renamed");
        t.create<QVDocumentMO>([&](QVDocumentMO& d) { d.setObject("contentFolder", f); });
    });
    EXPECT_EQ(stack->fetchCount(FetchRequest(QVEntityName::content)),
              1); // any use of the main context merges
    // mainFolder was fetched before the change and is not fetched again; the new name and the new
    // member reach it through the merge.
    EXPECT_EQ(mainFolder->name(), "renamed");
    EXPECT_EQ(mainFolder->contents().size(), 1u);
    stack->performAndWait([&](TransactionContext& t) { t.deleteStringObjectIDs({id}); });
    // The fetch must come first: it uses the main context, which merges the deletion, and only
    // then does the held pointer report isDeleted().
    EXPECT_FALSE(stack->fetchExistingObject(id));
    EXPECT_TRUE(mainFolder->isDeleted());
}

TEST(DocStoreStack, AsynchronousTransactionReportsThroughItsCallbacks) {
    auto stack = openStore();
    std::optional<QVariant> value;
    std::optional<ErrorKind::Case> failure;
    int saved = 0;
    // The results are read as soon as perform() returns, so the test relies on the callbacks
    // having run by then. SaveInfo::inserted is keyed by entity name, so its size counts entities,
    // here 1 for Label.
    stack->perform([](TransactionContext& t) { return QVariant(t.create<QVLabelMO>() != nullptr); },
                   [&](TransactionContext&, const SaveInfo& i) { saved += int(i.inserted.size()); },
                   [&](const QVariant& v) { value = v; },
                   [&](const QVCoreDataError& e) { failure = e.kind().kind(); });
    EXPECT_EQ(value, QVariant(true));
    EXPECT_FALSE(failure);
    EXPECT_EQ(saved, 1);
    // A plain standard exception reaches the error callback as internalError, and the result
    // callback must stay silent. No save handler is passed.
    stack->perform([](TransactionContext&) -> QVariant { throw std::runtime_error("no"); }, nullptr,
                   [&](const QVariant&) { ADD_FAILURE(); },
                   [&](const QVCoreDataError& e) { failure = e.kind().kind(); });
    EXPECT_EQ(failure, ErrorKind::internalError);
}

TEST(DocStoreStack, SharedStackOnTheDefaultLocationWithCachedDefaults) {
    const QString path = freshStorePath();
    // The default location must be set before the first shared() call, which opens the store. The
    // later switch to a ".other" path does not move the existing instance.
    DataStackManager::setDefaultStoreURL(fileURLForPath(path, false));
    auto* shared = DataStackManager::shared();
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared, DataStackManager::shared());
    EXPECT_EQ(shared->storePath(), path);
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(shared->fetchCount(FetchRequest(QVEntityName::dbVersionInfo)), 1);
    DataStackManager::setDefaultStoreURL(fileURLForPath(path + ".other", false));
    EXPECT_EQ(DataStackManager::shared()->storePath(), path);

    // A business card takes the cached default region of its store.
    std::shared_ptr<QVRegionMO> region;
    shared->performAndWait([&](TransactionContext& t) { region = t.create<QVRegionMO>(); });
    // The default is cached per store UUID and entity name. The new card has the region as soon as
    // create() returns.
    DataStackManager::setCachedDefaultObjectID(shared->storeUUID(), "Region", region->objectID());
    QString cardRegion;
    std::shared_ptr<QVBusinessCardMO> card;
    shared->performAndWait([&](TransactionContext& t) {
        card = t.create<QVBusinessCardMO>();
        // The region's ID is taken inside the block, because the relationship can no longer be
        // read after it.
        if (auto r = card->object("region")) cardRegion = r->stringObjectID();
    });
    EXPECT_EQ(cardRegion, region->stringObjectID());
    // Held past its transaction, the object keeps its values; its relationships are gone.
    EXPECT_EQ(card->docType(), 3);
    EXPECT_EQ(qvdbtest::kindOf([&] { card->object("region"); }), ErrorKind::param);
    // The cache is static and would outlive the test; std::nullopt clears the entry.
    DataStackManager::setCachedDefaultObjectID(shared->storeUUID(), "Region", std::nullopt);
}
