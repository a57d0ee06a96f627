// Folder records found by location and made for directory trees new to the store, on the engine's
// own store in the test's home, over real folders and files.
#include "DBContextMethod.h"
#include "TestStore.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qv::db;
using namespace qv::reg;
using qv::reg::testing::store;

namespace {

// Each test starts with a store that holds one folder record, Root, of type userFolder, for a
// directory inside a temporary one. The helpers build the nested maps in which directory trees are
// described and print folder records in a form that can be compared as text.
class FolderTree : public ::testing::Test {
protected:
    QString base = QString::fromStdString(qv::testing::makeTempDir("tree"));
    // Declared after base because members are initialised in declaration order and root is built
    // from base.
    QString root = base + "/Root";

    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(root));
        // The store can still hold contents and folders of earlier tests, so they are deleted
        // first; the exact record lists expected below depend on it.
        store().performAndWait([](TransactionContext& t) {
            t.deleteMatching<QVContentMO>(nullptr);
            t.deleteMatching<QVFolderMO>(nullptr);
        });
        store().performAndWait([&](TransactionContext& t) {
            t.create<QVFolderMO>([&](QVFolderMO& f) {
                f.setValue("name", "Root");
                f.setValue("indexPath", DBContextMethod::folderURLOf(root));
                f.setValue("folderType", int(FolderType::userFolder));
            });
        });
    }
    QVariantList roots() const {
        return {QVariantMap{{"indexPath", DBContextMethod::folderURLOf(root)},
                            {"folderType", int(FolderType::userFolder)}}};
    }
    static qint64 count(const char* entity) {
        return store().performAndWait(
            [&](TransactionContext& t) { return t.fetchCount(FetchRequest(QString::fromLatin1(entity))); });
    }
    // "name<parent name|type" of every folder record, sorted.
    static QStringList folders() {
        // The fetch names no sort order, so the texts are sorted here. The comparison goes by
        // character code, which puts capitals first: Root comes before a. A record without a
        // parent has nothing between the two separators.
        return store().performAndWait([](TransactionContext& t) {
            QStringList out;
            for (const auto& f : t.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>())) {
                const auto parent = f->object(QStringLiteral("parentFolder"));
                out << f->value("name").toString() + '<' +
                           (parent ? parent->value("name").toString() : QString()) + '|' +
                           f->value("folderType").toString();
            }
            out.sort();
            return out;
        });
    }
    static void touch(const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("%PDF-1.4\n%%EOF\n") > 0);
    }
    // The defaults describe a plain folder that is neither skipped nor a root of its own; tests
    // change single entries where they need another case.
    static QVariantMap folderInfo(const QString& path, QVariantList folders = {}, QVariantList files = {}) {
        return {{"Path", path},          {"isDBSkip", false},  {"userChildIgnore", false},
                {"fileSystemNumber", 7}, {"Folders", folders}, {"Files", files}};
    }
    // For a newly registered file, id becomes the contentId of its record, as the home folder test
    // checks.
    static QVariantMap fileInfo(const QString& path, const QString& id, bool skip = false) {
        return {{"Path", path}, {"fileID", id}, {"isDBSkip", skip}};
    }
};

// Only a and b exist on disk, yet asking for a/b/c makes records for a, b and c in one call, each
// the parent of the next.
TEST_F(FolderTree, FoldersInsideARootGetTheirChainOfRecords) {
    ASSERT_TRUE(QDir().mkpath(root + "/a/b"));
    std::shared_ptr<QVFolderMO> deepest;
    store().performAndWait([&](TransactionContext& t) {
        deepest = DBContextMethod::getCurrectFolderMO(root + "/a/b/c", roots(), t);
        ASSERT_TRUE(deepest);
        EXPECT_EQ(deepest->value("name"), "c");
        // Known now: found again without the roots.
        EXPECT_EQ(DBContextMethod::getCurrectFolderMO(root + "/a/b/c/", {}, t), deepest);
        // Outside every root, or with a root that cannot be read: none, nothing made.
        EXPECT_FALSE(DBContextMethod::getCurrectFolderMO(base + "/Other/x", roots(), t));
        EXPECT_FALSE(DBContextMethod::getCurrectFolderMO(root + "/z", {QVariantMap{}}, t));
    });
    // Exactly four records also shows that the two failed lookups made none. The new folders carry
    // type 2 like their root.
    EXPECT_EQ(folders(), (QStringList{"Root<|2", "a<Root|2", "b<a|2", "c<b|2"}));
    // A directory that exists carries its file-system number; one that does not, 0.
    store().performAndWait([&](TransactionContext& t) {
        for (const auto& [name, onDisk] : {std::pair{"b", true}, std::pair{"c", false}}) {
            const auto f = DBContextMethod::searchFolderByUrl(
                DBContextMethod::folderURLOf(root + (onDisk ? "/a/b" : "/a/b/c")), t);
            ASSERT_EQ(f.size(), 1u) << name;
            EXPECT_EQ(f[0]->value("fileSystemNumber").toLongLong() != 0, onDisk) << name;
            EXPECT_FALSE(f[0]->value("folderId").toString().isEmpty());
        }
    });
}

// The tree holds New, Sub and Deeper as new folders, Skipped marked isDBSkip, and Inner, which has
// its own record and is marked userChildIgnore.
TEST_F(FolderTree, AUserFolderTreeWithoutItsFiles) {
    // Another root already recorded inside the new tree keeps its record.
    const QString inner = base + "/New/Inner";
    store().performAndWait([&](TransactionContext& t) {
        t.create<QVFolderMO>([&](QVFolderMO& f) {
            f.setValue("name", "Inner");
            f.setValue("indexPath", DBContextMethod::folderURLOf(inner));
            f.setValue("folderType", int(FolderType::userFolder));
        });
    });
    const QString top = base + "/New";
    QVariantMap skipped = folderInfo(top + "/Skipped");
    skipped["isDBSkip"] = true;
    const QVariantMap description =
        folderInfo(top, {folderInfo(top + "/Sub", {folderInfo(top + "/Sub/Deeper")}), skipped,
                         QVariantMap{{"Path", inner}, {"isDBSkip", false}, {"userChildIgnore", true}}});
    FolderTreeRecords r;
    store().performAndWait([&](TransactionContext& t) {
        // The tree is added as networkFolder while Inner was recorded as userFolder, so the type
        // in the list below tells new records from the old one.
        r = DBContextMethod::addAllFolders(top, nullptr, FolderType::networkFolder, description, t);
    });
    ASSERT_TRUE(r.folder);
    // Added are New, Sub and Deeper; modified is Inner alone, which now hangs under New but keeps
    // type 2. Skipped appears in neither.
    EXPECT_EQ(r.addContentIDs.size(), 3);
    EXPECT_EQ(r.modifyObjIDs.size(), 1);
    EXPECT_EQ(folders(), (QStringList{"Deeper<Sub|3", "Inner<New|2", "New<|3", "Root<|2", "Sub<New|3"}));

    // A tree the walk skips, or an inner root on its own, makes nothing.
    QVariantMap skippedTop = folderInfo(base + "/Gone");
    skippedTop["isDBSkip"] = true;
    store().performAndWait([&](TransactionContext& t) {
        const FolderTreeRecords none =
            DBContextMethod::addAllFolders(base + "/Gone", nullptr, FolderType::userFolder, skippedTop, t);
        EXPECT_FALSE(none.folder);
        EXPECT_TRUE(none.addContentIDs.isEmpty() && none.modifyObjIDs.isEmpty());
        // With userChildIgnore the existing record for the path is returned and no ID is reported
        // as added.
        const FolderTreeRecords own = DBContextMethod::addAllFolders(
            inner, nullptr, FolderType::userFolder, QVariantMap{{"userChildIgnore", true}}, t);
        ASSERT_TRUE(own.folder);
        EXPECT_EQ(own.folder->value("name"), "Inner");
        EXPECT_TRUE(own.addContentIDs.isEmpty());
    });
    EXPECT_EQ(folders().size(), 5);
}

// Adds the same tree twice with different language numbers. It covers attributes per file, a
// content moved by its bookmark, a skipped file and one that no longer exists.
TEST_F(FolderTree, AHomeFolderTreeWithAContentPerFile) {
    const QString home = base + "/Home";
    for (const char* f : {"/a.pdf", "/b.pdf", "/c.pdf", "/Sub/d.jpg", "/Sub/e.pdf", "/Sub/moved.pdf"})
        touch(home + f);
    // A content registered before, whose file the bookmark entry names.
    QString movedID;
    store().performAndWait([&](TransactionContext& t) {
        t.create<QVDocumentMO>([](QVDocumentMO& mo) { mo.setValue("contentId", "OLD"); });
    });
    // SetUp emptied the store, so the one content found is OLD. Its object ID is read in a second
    // transaction, after the one that created it has ended.
    store().performAndWait([&](TransactionContext& t) {
        movedID =
            t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>()).front()->stringObjectID();
    });
    // Keyed by fileID. B and D have no entry here and are registered all the same.
    const QVariantMap attributes{
        {"A",
         QVariantMap{{"fileCount", 3}, {"fileType", 3}, {"fileUTI", "com.adobe.pdf"}, {"fileNeedOCR", true}}},
        {"E", QVariantMap{{"fileCount", 2}, {"fileType", 1}, {"fileNeedOCR", true}}}};
    // The first entry ties moved.pdf to the OLD record, so that record is placed in Sub and no
    // content M is made.
    const QList<QHash<QString, QString>> bookmarks{{{"Path", home + "/Sub/moved.pdf"}, {"fileID", movedID}},
                                                   // two entries of one path are no match
                                                   {{"Path", home + "/Sub/e.pdf"}, {"fileID", movedID}},
                                                   {{"Path", home + "/Sub/e.pdf"}, {"fileID", movedID}}};
    // File order matters here: skip.pdf is passed over and b.pdf still registered, while gone.pdf
    // stops the list before c.pdf.
    const QVariantMap description = folderInfo(
        home,
        {folderInfo(home + "/Sub", {},
                    {fileInfo(home + "/Sub/d.jpg", "D"), fileInfo(home + "/Sub/e.pdf", "E"),
                     fileInfo(home + "/Sub/moved.pdf", "M")})},
        {fileInfo(home + "/a.pdf", "A"), fileInfo(home + "/skip.pdf", "S", true),
         fileInfo(home + "/b.pdf", "B"), fileInfo(home + "/gone.pdf", "G"), fileInfo(home + "/c.pdf", "C")});
    struct Row {
        QString id, folder, fileName, title;
        qint64 fileType, pages, status;
    };
    // Each call starts from the same records: folders but Root are removed before the run, and
    // contents but OLD after the rows are read. OLD must stay because the bookmarks hold its
    // object ID.
    auto rowsFor = [&](int64_t lang) {
        std::vector<Row> rows;
        store().performAndWait([&](TransactionContext& t) {
            t.deleteMatching<QVFolderMO>(Predicate::notEqual(QStringLiteral("name"), QStringLiteral("Root")));
            const auto f = DBContextMethod::addAllSubItems(home, nullptr, FolderType::qvDazuFolder,
                                                           description, t, lang, attributes, bookmarks);
            ASSERT_TRUE(f);
        });
        store().performAndWait([&](TransactionContext& t) {
            FetchRequest r = FetchRequest::forClass<QVContentMO>();
            // Sorting by contentId fixes the indexes used below: A, B, D, E, OLD.
            r.sortDescriptors = {SortDescriptor{QStringLiteral("contentId"), true}};
            for (const auto& c : t.fetchObjects<QVContentMO>(r)) {
                const auto folder = c->object(QStringLiteral("contentFolder"));
                rows.push_back({c->value("contentId").toString(),
                                folder ? folder->value("name").toString() : "",
                                c->value("fileName").toString(), c->value("title").toString(),
                                c->value("fileType").toLongLong(), c->value("totalPages").toLongLong(),
                                c->value("processStatus").toLongLong()});
            }
            t.deleteMatching<QVContentMO>(
                Predicate::notEqual(QStringLiteral("contentId"), QStringLiteral("OLD")));
        });
        return rows;
    };
    const std::vector<Row> rows = rowsFor(10);
    // The file gone since the walk ends the folder's files: c.pdf is not registered.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].id, "A");
    EXPECT_EQ(rows[0].folder, "Home");
    EXPECT_EQ(rows[0].fileName, "a.pdf");
    EXPECT_EQ(rows[0].title, "a");
    EXPECT_EQ(rows[0].fileType, 4); // a type the walk cannot name is "other"
    EXPECT_EQ(rows[0].pages, 3);
    // Language 10 leaves file A, which has fileNeedOCR set, at this status; the same file ends
    // differently with 9999 below.
    EXPECT_EQ(rows[0].status, 0x40005);
    EXPECT_EQ(rows[1].id, "B");
    EXPECT_EQ(rows[2].id, "D");
    EXPECT_EQ(rows[2].folder, "Sub");
    EXPECT_EQ(rows[3].id, "E");
    EXPECT_EQ(rows[3].fileType, 1);
    EXPECT_EQ(rows[4].id, "OLD"); // moved into its new folder, no second record
    EXPECT_EQ(rows[4].folder, "Sub");
    // Without recognition, a file the walk says needs it is finished all the same.
    const std::vector<Row> unrecognised = rowsFor(9999);
    ASSERT_EQ(unrecognised.size(), 5u);
    // 0x80000000 is 2147483648, one more than a signed 32-bit integer holds, so the status is
    // compared as a 64-bit value.
    EXPECT_EQ(unrecognised[0].status, 0x80000000LL);
}

} // namespace
