// What the engine's start does with the work folders of scans the daemon has given up: which go,
// which scans are registered again and which PDF files go to the documents folder.
#include "ScanRecovery.h"

#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace qv::reg;

namespace {

const QString kStoredID = QStringLiteral("11111111-1111-1111-1111-111111111111");

class ScanRecovery : public ::testing::Test {
protected:
    void SetUp() override {
        base = QString::fromStdString(qv::paths::workDir());
        QDir(base).removeRecursively();
        documents = QDir::tempPath() + "/recovery-docs-" + QString::number(::getpid());
        QDir(documents).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(documents));
        steps.isStored = [](const QString& id) { return id == kStoredID; };
        steps.documentsFolder = documents;
    }
    void TearDown() override { QDir(documents).removeRecursively(); }

    // A work folder with one content: its PDF and page image, and the message the engine received.
    QString folder(const QString& name, const char* outcome, const QString& contentID) {
        const QString work = base + "/" + name;
        EXPECT_TRUE(QDir().mkpath(work + "/ResultFiles"));
        const QString pdf = work + "/ResultFiles/20260101120000.pdf", raw = work + "/raw-1.jpg";
        for (const QString& f : {pdf, raw}) {
            QFile file(f);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(f.toUtf8());
        }
        keepReceivedScanMessage(
            {{"ACTION", "SCAN"},
             {"ScanID", "OLD-SCAN"},
             {"ContentID", contentID},
             {"WorkingPath", work},
             {"ScanFormat", 1},
             {"ScanDataArray", QVariantList{QVariantMap{
                                   {"ImgPath", pdf},
                                   {"RawDataArray", QVariantList{QVariantMap{{"RawImgPathFront", raw}}}}}}}});
        if (outcome) {
            EXPECT_TRUE(qv::plist::writePlist(
                work + "/" + qv::xpc::kScanEndedFile,
                QVariantMap{{qv::xpc::kScanEndedScanID, "OLD-SCAN"}, {qv::xpc::kScanEndedOutcome, outcome}},
                qv::plist::Format::Binary));
        }
        return work;
    }

    QString base, documents;
    ScanRecoverySteps steps;
};

} // namespace

// Only folders the daemon marked are touched: a cancelled scan's and a failed scan's whose content is
// stored go; an unmarked one stays, with its files.
TEST_F(ScanRecovery, MarkedFoldersOfEndedScansGo) {
    const QString cancelled = folder("ScanProc000", qv::xpc::kScanEndedDone, kStoredID);
    const QString stored = folder("ScanProc001", qv::xpc::kScanEndedFailed, kStoredID);
    const QString live = folder("ScanProc002", nullptr, "22222222-2222-2222-2222-222222222222");
    const ScanRecoveryPlan plan = recoverEndedScans(base, steps);
    EXPECT_EQ(plan.removedFolders, (QStringList{cancelled, stored}));
    EXPECT_TRUE(plan.scans.empty());
    EXPECT_TRUE(plan.offered.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(cancelled));
    EXPECT_FALSE(QFileInfo::exists(stored));
    EXPECT_TRUE(QFileInfo::exists(live + "/ResultFiles/20260101120000.pdf"));
}

// A failed scan's content that is not stored and whose files are all there is registered again as a
// new scan, its closing message counting it; the folder stays until that registration ends.
TEST_F(ScanRecovery, AWholeContentIsRegisteredAgain) {
    const QString id = "33333333-3333-3333-3333-333333333333";
    const QString work = folder("ScanProc000", qv::xpc::kScanEndedFailed, id);
    const ScanRecoveryPlan plan = recoverEndedScans(base, steps);
    ASSERT_EQ(plan.scans.size(), 1u);
    const QVariantList& scan = plan.scans.front();
    ASSERT_EQ(scan.size(), 2);
    const QVariantMap content = scan[0].toMap(), closing = scan[1].toMap();
    EXPECT_EQ(content.value("ContentID").toString(), id);
    EXPECT_EQ(content.value("LastContent").toInt(), 0);
    const QString scanID = content.value("ScanID").toString();
    EXPECT_NE(scanID, "OLD-SCAN");
    EXPECT_EQ(closing.value("ScanID").toString(), scanID);
    EXPECT_EQ(closing.value("LastContent").toInt(), 1);
    EXPECT_EQ(closing.value("SendContentCount").toInt(), 1);
    EXPECT_EQ(closing.value("ScanFormat").toInt(), 1);
    EXPECT_TRUE(plan.offered.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(work + "/ResultFiles/20260101120000.pdf"));
    ASSERT_EQ(plan.registering.size(), 1u);
    EXPECT_EQ(plan.registering[0], std::make_pair(work, QString("OLD-SCAN")));
    // A second pass while that registration runs hands nothing on again; the folder of a newer scan
    // of the same name is no longer the one being registered.
    steps.isBeingRegistered = [&](const QString& w, const QString& marked) {
        return std::make_pair(w, marked) == plan.registering[0];
    };
    EXPECT_TRUE(recoverEndedScans(base, steps).scans.empty());
    EXPECT_TRUE(QFileInfo::exists(work + "/ResultFiles/20260101120000.pdf"));
    ASSERT_TRUE(qv::plist::writePlist(work + "/" + qv::xpc::kScanEndedFile,
                                      QVariantMap{{qv::xpc::kScanEndedScanID, "NEW-SCAN"},
                                                  {qv::xpc::kScanEndedOutcome, qv::xpc::kScanEndedFailed}},
                                      qv::plist::Format::Binary));
    EXPECT_EQ(recoverEndedScans(base, steps).scans.size(), 1u);
}

// A content with a file gone cannot be registered again: its PDF goes to the documents folder under
// a free name (a file of that name there stays as it was), and the folder goes.
TEST_F(ScanRecovery, APartContentsPdfGoesToTheDocumentsFolder) {
    const QString work =
        folder("ScanProc000", qv::xpc::kScanEndedFailed, "44444444-4444-4444-4444-444444444444");
    ASSERT_TRUE(QFile::remove(work + "/raw-1.jpg"));
    {
        QFile taken(documents + "/20260101120000.pdf");
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        taken.write("the user's own");
    }
    const ScanRecoveryPlan plan = recoverEndedScans(base, steps);
    EXPECT_TRUE(plan.scans.empty());
    EXPECT_EQ(plan.offered, QStringList{documents + "/20260101120000 2.pdf"});
    QFile own(documents + "/20260101120000.pdf"), moved(documents + "/20260101120000 2.pdf");
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), "the user's own");
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), (work + "/ResultFiles/20260101120000.pdf").toUtf8());
    EXPECT_EQ(plan.removedFolders, QStringList{work});
    EXPECT_FALSE(QFileInfo::exists(work));
}
