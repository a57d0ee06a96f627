// The folder slice's user folders and its user-data export and import.
#include "FolderFixture.h"

#include <gtest/gtest.h>

using namespace foldertest;

namespace {

using S = FolderStore::Spec;

// A top level with one loaded folder "Docs" (children D1, D2) that lies on disk at ".../My Docs".
struct UserFolders {
    FolderStore store;
    Tree tree;
    const QString disk = QString::fromStdString(qv::testing::makeTempDir("user")) + "/My Docs";
    UserFolders() {
        store.add({S("Archive", {}, 1, false, false, true, 0),
                   S("Docs", "Archive", 1, false, false, false, 0, {}, qv::db::fileURLForPath(disk, true)),
                   S("D1", "Docs"), S("D2", "Docs")});
        tree.apply(T::loadInitState, ActionStatus::Fulfilled, store.records({"Archive"}));
        tree.apply(T::loadChidren, ActionStatus::Fulfilled,
                   QVariantList{store.id("Archive"), store.records({"Docs"})});
        tree.apply(T::loadChidren, ActionStatus::Fulfilled,
                   QVariantList{store.id("Docs"), store.records({"D1", "D2"})});
    }
    // An alias record of the folder as the engine inserts it for a user folder.
    QVariantMap userFolderRecord(const QString& name) {
        const QVariantMap save = store.add({S(name, {}, 1, false, false, true, 5, "Docs")});
        return save.value("FolderAlias").toMap().value("inserted").toList().first().toMap();
    }
};

QVariantList insertedTriple(const QVariantList& records) {
    return {QVariantMap{{"inserted", records}}, QVariantMap{{"deleted", QVariantList()}},
            QVariantMap{{"updated", QVariantList()}}};
}
QVariantList deletedTriple(const QVariantList& records) {
    return {QVariantMap{{"inserted", QVariantList()}}, QVariantMap{{"deleted", records}},
            QVariantMap{{"updated", QVariantList()}}};
}

TEST(FolderUserFolders, CreationMatchesTheFolderURLAndRemovalTakesEveryTopLevelNode) {
    UserFolders uf;
    auto& tree = uf.tree;
    // The plain path does not match, the percent-escaped folder URL does; only the first match.
    QVariantMap plain = uf.userFolderRecord("Plain");
    QVariantMap original = plain.value("originalFolder").toMap();
    original.insert("indexPath", "file://" + uf.disk + "/");
    plain.insert("originalFolder", original);
    const QVariantMap first = uf.userFolderRecord("My Docs");
    const QVariantMap second = uf.userFolderRecord("Second");

    QVFoldersModel m = tree.apply(T::createUserFolder, ActionStatus::Initializing);
    EXPECT_TRUE(m.isShowProgress);
    m = tree.apply(T::createUserFolder, ActionStatus::Pending, QVariantMap{{"SESSIONID", "s"}});
    EXPECT_EQ(m.progressInfo, (QVariantMap{{"SESSIONID", "s"}}));
    m = tree.apply(T::createUserFolder, ActionStatus::Fulfilled,
                   QVariantList{insertedTriple({plain, first, second}), uf.disk});
    EXPECT_FALSE(m.isShowProgress);
    ASSERT_EQ(names(m.foldersModel), (QStringList{"Archive", "My Docs"}));
    const SidebarNode added = m.foldersModel.last();
    EXPECT_EQ(added->value("SidebarItemIsNew"), true);
    EXPECT_EQ(added->value("aliasObjectID"), first.value("objectId"));
    EXPECT_EQ(childNames(added), (QStringList{"D1", "D2"}));
    EXPECT_EQ(shown(uf.store.id("D1")).size(), 2);
    EXPECT_EQ(invariants(m.foldersModel), "");

    // The root form never touches the progress fields.
    QVFoldersModel shownProgress = m;
    shownProgress.isShowProgress = true;
    shownProgress.progressInfo = {{"COMPLETE_COUNT", 2}};
    tree.setModel(shownProgress);
    m = tree.apply(T::createUserRootFolder, ActionStatus::Fulfilled,
                   QVariantList{insertedTriple({second}), uf.disk});
    EXPECT_TRUE(m.isShowProgress);
    EXPECT_EQ(m.progressInfo, shownProgress.progressInfo);
    EXPECT_EQ(names(m.foldersModel), (QStringList{"Archive", "My Docs", "Second"}));

    // An error number alone: fulfilled leaves everything, rejected hides the progress only.
    QVFoldersModel before = m;
    EXPECT_EQ(tree.apply(T::createUserFolder, ActionStatus::Fulfilled, 12), before);
    m = tree.apply(T::createUserFolder, ActionStatus::Rejected, 12);
    EXPECT_FALSE(m.isShowProgress);
    EXPECT_EQ(m.updateDate, before.updateDate);

    // A rejected removal changes nothing; a fulfilled one takes both top-level nodes of the folder.
    const QVariantList removal = deletedTriple({uf.store.record("Docs")});
    before = m;
    EXPECT_EQ(tree.apply(T::removeUserFolder, ActionStatus::Rejected, 3), before);
    m = tree.apply(T::removeUserFolder, ActionStatus::Fulfilled, removal);
    EXPECT_EQ(names(m.foldersModel), QStringList{"Archive"});
    EXPECT_FALSE(mgr().dicFolderMap.contains(uf.store.id("Docs")));
    EXPECT_FALSE(mgr().dicRelativeFolderMap.contains(uf.store.id("Docs")));
    EXPECT_EQ(invariants(m.foldersModel), "");
    before = m;
    EXPECT_EQ(tree.apply(T::removeUserFolder, ActionStatus::Fulfilled, QVariantList{1, QVariantMap()}),
              before);
}

using Outcome = std::pair<ActionStatus, QVariant>;

TEST(FolderUserData, ExportOutcomes) {
    Tree tree;
    struct Case {
        ActionStatus status;
        QVariant payload;
        qint64 code;
    };
    // A payload that says nothing of the export's end records a failure, never a success.
    for (const Case& c :
         {Case{ActionStatus::Fulfilled, 0, 0}, Case{ActionStatus::Rejected, 12, 12},
          Case{ActionStatus::Rejected, QString("text"), 61}, Case{ActionStatus::Fulfilled, QVariant(), 61},
          Case{ActionStatus::Canceled, QVariant(), 61}}) {
        QVFoldersModel m = tree.apply(T::exportUserData, ActionStatus::Initializing);
        EXPECT_TRUE(m.isShowProgressForImExport);
        EXPECT_FALSE(m.isShowProgress);
        m = tree.apply(T::exportUserData, ActionStatus::Pending, QVariantMap{{"TOTAL_COUNT", 2}});
        EXPECT_EQ(m.progressInfo.value("TOTAL_COUNT"), 2);
        const double stamp = m.updateDate;
        m = tree.apply(T::exportUserData, c.status, c.payload);
        EXPECT_EQ(m.exportErrCode, c.code) << c.payload.toString().toStdString();
        EXPECT_FALSE(m.isShowProgressForImExport);
        EXPECT_GT(m.updateDate, stamp);
    }
    const QVFoldersModel before = tree.model();
    EXPECT_EQ(tree.apply(T::exportUserData, ActionStatus::Paused, 0), before);
}

TEST(FolderUserData, ImportOutcomesAndTheFoldersItBrings) {
    FolderStore store;
    Tree tree;
    store.add({S("Archive", {}, 1, false, false, true, 0), S("Box", "Archive")});
    tree.apply(T::loadInitState, ActionStatus::Fulfilled, store.records({"Archive"}));
    tree.apply(T::loadChidren, ActionStatus::Fulfilled,
               QVariantList{store.id("Archive"), store.records({"Box"})});
    const SidebarNode archive = tree.model().foldersModel.first();
    tree.apply(T::loadChidren, ActionStatus::Fulfilled, QVariantList{store.id("Box"), QVariantList()});

    // Result values without triples; the tree is not touched.
    QVFoldersModel m = tree.apply(T::importUserData, ActionStatus::Initializing);
    m = tree.apply(T::importUserData, ActionStatus::Fulfilled,
                   QVariantList{QVariantList(), false, "/r.txt", false});
    EXPECT_FALSE(m.isFullImport);
    EXPECT_EQ(m.importResultFilePath, "/r.txt");
    EXPECT_FALSE(m.isShowProgressForImExport);
    EXPECT_EQ(names(m.foldersModel), QStringList{"Archive"});
    // A rejection without triples: the fixed result values, and the progress ends too.
    tree.apply(T::importUserData, ActionStatus::Initializing);
    const double stamp = tree.model().updateDate;
    m = tree.apply(T::importUserData, ActionStatus::Rejected, QVariantList());
    EXPECT_TRUE(m.isFullImport);
    EXPECT_TRUE(m.importResultFilePath.isEmpty());
    EXPECT_FALSE(m.isImportFullDisk);
    EXPECT_FALSE(m.isShowProgressForImExport);
    EXPECT_GT(m.updateDate, stamp);

    // A folder and its subfolder under the loaded Box, the subfolder listed first, and a new
    // top-level folder: parents attach first; the top-level one is appended, flagged new.
    const QVariantMap save =
        store.add({S("Imported", "Box"), S("Inner", "Imported"), S("New top", {}, 1, false, false, true, 9)});
    QVariantList inserted = save.value("Folder").toMap().value("inserted").toList();
    std::sort(inserted.begin(), inserted.end(), [](const QVariant& a, const QVariant& b) {
        return a.toMap().value("indexPath").toString().size() >
               b.toMap().value("indexPath").toString().size();
    });
    ASSERT_EQ(inserted.first().toMap().value("name"), "Inner");

    const QVariantList importTriple{QVariantMap{{"inserted", inserted}},
                                    QVariantMap{{"deleted", QVariantList{store.record("Box")}}},
                                    QVariantMap{{"updated", QVariantList()}}};
    tree.apply(T::importUserData, ActionStatus::Initializing);
    m = tree.apply(T::importUserData, ActionStatus::Fulfilled,
                   QVariantList{QVariantList{importTriple}, true, "", true});
    EXPECT_TRUE(m.isImportFullDisk);
    EXPECT_FALSE(m.isShowProgressForImExport);
    EXPECT_EQ(names(m.foldersModel), (QStringList{"Archive", "New top"}));
    EXPECT_EQ(m.foldersModel.last()->value("SidebarItemIsNew"), true);
    const SidebarNode box = childNamed(archive, "Box"); // the deleted list changed nothing
    ASSERT_TRUE(box);
    const SidebarNode imported = childNamed(childNamed(archive, "Box"), "Imported");
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->value("SidebarItemIsNew"), true);
    EXPECT_EQ(childNames(imported), QStringList{"Inner"});
    EXPECT_EQ(invariants(m.foldersModel), "");

    // An outcome of the wrong shape, or a malformed triple after a good one, applies nothing and
    // records that the import did not finish whole.
    const QVariantMap more = store.add({S("Later", "Box")});
    const QVariantList good = triple(more);
    for (const QVariant& payload :
         {QVariant(QVariantList{QVariantList(), 1, "", false}),
          QVariant(QVariantList{QVariantList{good, QVariantList{1, 2}}, true, "", false})}) {
        tree.apply(T::importUserData, ActionStatus::Initializing);
        m = tree.apply(T::importUserData, ActionStatus::Fulfilled, payload);
        EXPECT_FALSE(m.isFullImport);
        EXPECT_FALSE(m.isShowProgressForImExport);
        EXPECT_FALSE(childNamed(box, "Later"));
    }
    m = tree.apply(T::importUserData, ActionStatus::Rejected, -1);
    EXPECT_FALSE(m.isFullImport);
}

} // namespace
