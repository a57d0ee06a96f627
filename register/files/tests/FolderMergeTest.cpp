// Folder move plans over real trees: what merges, and which names the items get.
#include "register/files/FolderMerge.h"
#include "register/files/FileUtility.h"

#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <set>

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
    void SetUp() override {
        FileUtility::setStoreNameLookups(
            {[this](const QString& f) { return store.value(f); }, {}, [](const QString&) { return false; }});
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

TEST_F(FolderMergePlans, ALockedFileAnywhereBelowRefusesTheMove) {
    touch(root + "/tree/a/b/locked.pdf");
    EXPECT_EQ(FolderMerge::getFolderAccess(root + "/tree", false), ActErr_OK);
    if (QProcess::execute("chattr", {"+i", root + "/tree/a/b/locked.pdf"}) != 0)
        GTEST_SKIP() << "the immutable flag cannot be set here";
    EXPECT_EQ(FolderMerge::getFolderAccess(root + "/tree", false), ActErr_FolderAccessError);
    QProcess::execute("chattr", {"-i", root + "/tree/a/b/locked.pdf"});
}
