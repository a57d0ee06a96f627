// Folder move plans over real trees: what merges, and which names the items get.
#include "register/files/FolderMerge.h"
#include "register/files/FileUtility.h"

#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>

#include <map>
#include <set>
#include <stdexcept>

using namespace qv::reg;

namespace {

void touch(const QString& path) {
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

class FolderMergePlans : public ::testing::Test {
protected:
    QString root = QString::fromStdString(qv::testing::makeTempDir("merge"));
    QHash<QString, RegisteredFolderItems> store; // the store's view, by folder
    QHash<QString, QStringList> storeNames;      // the registered names, by folder
    QSet<QString> storeFolders;                  // the registered folders
    void SetUp() override {
        FileUtility::setStoreNameLookups({[this](const QString& f) { return store.value(f); },
                                          [this](const QString& f) { return storeNames.value(f); },
                                          [this](const QString& f) { return storeFolders.contains(f); }});
    }
    void TearDown() override { FileUtility::setStoreNameLookups({}); }
    static std::set<QString> names(const MergeList& plan) {
        std::set<QString> out;
        for (const auto& r : plan)
            out.insert(r->desName);
        return out;
    }
};

} // namespace

TEST_F(FolderMergePlans, MergesByTheVolumesCaseRuleAndNeverReusesAName) {
    touch(root + "/dst/Reports/scan.pdf");
    touch(root + "/src/reports/scan.pdf");
    touch(root + "/src/reports/scan_001.pdf");
    touch(root + "/src/reports/.DS_Store");
    // A volume that tells case: "reports" goes whole beside "Reports".
    MergePlan whole = FolderMerge::getAllMergeFolderResult(root + "/src/reports", root + "/dst", true, {});
    ASSERT_EQ(whole.actionResult, ActErr_OK);
    ASSERT_EQ(whole.mergeReturnData->size(), 1);
    EXPECT_EQ(whole.mergeReturnData->front()->desFullPath, root + "/dst/reports");
    EXPECT_TRUE(whole.mergeReturnData->front()->isFolder);
    // One that does not: its files merge into "Reports", under names free there and in the run.
    MergePlan merged = FolderMerge::getAllMergeFolderResult(root + "/src/reports", root + "/dst", false, {});
    ASSERT_EQ(merged.actionResult, ActErr_OK);
    ASSERT_EQ(merged.mergeReturnData->size(), 2);
    for (const auto& r : *merged.mergeReturnData) {
        EXPECT_EQ(r->desFolder, root + "/dst/Reports");
        EXPECT_FALSE(r->isRegistered);
        EXPECT_NE(r->desName, "scan.pdf");
    }
    EXPECT_EQ(names(*merged.mergeReturnData).size(), 2u);
    // Into its own parent: nothing to do.
    EXPECT_FALSE(FolderMerge::getAllMergeFolderResult(root + "/src/reports", root + "/src", true, {})
                     .mergeReturnData.has_value());
}

TEST_F(FolderMergePlans, AFileInTheWayAndRegisteredFilesTakeTheNextFreeNames) {
    touch(root + "/box/A");
    touch(root + "/A/inner.txt");
    MergePlan beside = FolderMerge::getAllMergeFolderResult(root + "/A", root + "/box", true, {});
    ASSERT_EQ(beside.mergeReturnData->size(), 1);
    EXPECT_EQ(beside.mergeReturnData->front()->desName, "A_001");
    EXPECT_TRUE(beside.mergeReturnData->front()->isNameChanged);

    // Registered files continue their title's numbering in the destination.
    touch(root + "/dst/Inv/Invoice_004.pdf");
    touch(root + "/src/Inv/x.pdf");
    touch(root + "/src/Inv/y.pdf");
    store[root + "/src/Inv"] = {{{"Invoice", {root + "/src/Inv/x.pdf", root + "/src/Inv/y.pdf"}}},
                                {root + "/src/Inv/x.pdf", root + "/src/Inv/y.pdf"}};
    MergePlan titled = FolderMerge::getAllMergeFolderResult(root + "/src/Inv", root + "/dst", true, {});
    ASSERT_EQ(titled.actionResult, ActErr_OK);
    ASSERT_EQ(titled.mergeReturnData->size(), 2);
    EXPECT_EQ(titled.mergeReturnData->at(0)->desName, "Invoice_005.pdf");
    EXPECT_EQ(titled.mergeReturnData->at(1)->desName, "Invoice_006.pdf");
    EXPECT_TRUE(titled.mergeReturnData->at(0)->isRegistered);
}

TEST_F(FolderMergePlans, AFolderOnlyTheStoreHoldsIsMergedIntoUnderNamesFreeInTheStore) {
    // "dst/Reports" and its sub-folder "2024" are in the store, with files, but not on disk.
    QDir().mkpath(root + "/dst");
    const QString des = root + "/dst/Reports";
    store[root + "/dst"] = {{}, {des}};
    store[des] = {{{"Invoice", {des + "/Invoice_004.pdf"}}},
                  {des + "/scan.pdf", des + "/Invoice_004.pdf", des + "/2024"}};
    store[des + "/2024"] = {{}, {des + "/2024/a.pdf"}};
    storeNames[des] = {"scan.pdf", "Invoice_004.pdf", "2024"};
    storeFolders = {des, des + "/2024"};

    // An unregistered folder: its files go into the store's folder under names it does not hold,
    // and its sub-folder of a name the store holds merges into that one.
    touch(root + "/plain/Reports/scan.pdf");
    touch(root + "/plain/Reports/new.txt");
    touch(root + "/plain/Reports/2024/a.pdf");
    touch(root + "/plain/Reports/.DS_Store");
    MergePlan plain = FolderMerge::getMergeFolderResult(root + "/plain/Reports", root + "/dst", true, {});
    ASSERT_EQ(plain.actionResult, ActErr_OK);
    ASSERT_TRUE(plain.mergeReturnData);
    std::map<QString, QString> got; // source → destination
    for (const auto& r : *plain.mergeReturnData) {
        got[r->srcFullPath] = r->desFullPath;
        EXPECT_FALSE(r->isRegistered);
        EXPECT_FALSE(r->isFolder);
    }
    EXPECT_EQ(got,
              (std::map<QString, QString>{{root + "/plain/Reports/scan.pdf", des + "/scan_001.pdf"},
                                          {root + "/plain/Reports/new.txt", des + "/new.txt"},
                                          {root + "/plain/Reports/2024/a.pdf", des + "/2024/a_001.pdf"}}));

    // A registered one: its files continue the title's numbering the store holds there.
    touch(root + "/reg/Reports/x.pdf");
    store[root + "/reg/Reports"] = {{{"Invoice", {root + "/reg/Reports/x.pdf"}}},
                                    {root + "/reg/Reports/x.pdf"}};
    MergePlan reg = FolderMerge::getAllMergeFolderResult(root + "/reg/Reports", root + "/dst", true, {});
    ASSERT_EQ(reg.actionResult, ActErr_OK);
    ASSERT_EQ(reg.mergeReturnData->size(), 1);
    EXPECT_EQ(reg.mergeReturnData->front()->desFullPath, des + "/Invoice_005.pdf");
    EXPECT_TRUE(reg.mergeReturnData->front()->isRegistered);

    // On a volume that does not tell case, "reports" is the store's "Reports"; where it does, the
    // folder goes whole under its own name.
    touch(root + "/low/reports/scan.pdf");
    MergePlan folded = FolderMerge::getMergeFolderResult(root + "/low/reports", root + "/dst", false, {});
    ASSERT_EQ(folded.actionResult, ActErr_OK);
    ASSERT_EQ(folded.mergeReturnData->size(), 1);
    EXPECT_EQ(folded.mergeReturnData->front()->desFullPath, des + "/scan_001.pdf");
    MergePlan apart = FolderMerge::getMergeFolderResult(root + "/low/reports", root + "/dst", true, {});
    ASSERT_EQ(apart.mergeReturnData->size(), 1);
    EXPECT_EQ(apart.mergeReturnData->front()->desFullPath, root + "/dst/reports");
    EXPECT_TRUE(apart.mergeReturnData->front()->isFolder);

    // A store that fails while the plan reads it stops the plan.
    FileUtility::setStoreNameLookups({[&](const QString& f) -> RegisteredFolderItems {
                                          if (f == des) throw std::runtime_error("store gone");
                                          return store.value(f);
                                      },
                                      {},
                                      [this](const QString& f) { return storeFolders.contains(f); }});
    EXPECT_EQ(
        FolderMerge::getMergeFolderResult(root + "/plain/Reports", root + "/dst", true, {}).actionResult,
        ActErr_DBCoreDataError);
}

TEST_F(FolderMergePlans, ALockedFileAnywhereBelowRefusesTheMove) {
    touch(root + "/tree/a/b/locked.pdf");
    EXPECT_EQ(FolderMerge::getFolderAccess(root + "/tree", false), ActErr_OK);
    if (QProcess::execute("chattr", {"+i", root + "/tree/a/b/locked.pdf"}) != 0)
        GTEST_SKIP() << "the immutable flag cannot be set here";
    EXPECT_EQ(FolderMerge::getFolderAccess(root + "/tree", false), ActErr_FolderAccessError);
    QProcess::execute("chattr", {"-i", root + "/tree/a/b/locked.pdf"});
}
