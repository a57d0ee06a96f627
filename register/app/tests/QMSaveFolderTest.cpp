// The quick menu's "save to another folder": the scan's files are copied under the title's next
// serials, the originals of a scan saved as files only go once every copy is made, and a copy that
// cannot be made takes every copy back; a title never names a place outside the folder.
#include "Connection/ExtQMController.h"

#include "ScanContentOperate.h"
#include "SendToLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qv::reg;

namespace {

QString file(const QString& dir, const QString& name) {
    QDir().mkpath(dir);
    QFile f(dir + '/' + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(name.toUtf8());
    return f.fileName();
}

ActionInfoScanPtr record(const QString& title, const QStringList& files) {
    auto r = std::make_shared<ActionInfo_SCAN>();
    r->_contentType = 1;
    r->_title = title;
    r->_scanData = ScanDataList{};
    for (const QString& f : files) {
        auto s = std::make_shared<ScanData>();
        s->imgPath = f;
        r->_scanData->push_back(s);
    }
    return r;
}

QStringList names(const QString& dir) {
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

} // namespace

TEST(QMSaveFolder, CopiesTakeTheNextSerialsAndOriginalsGoOnlyOnceAllAreMade) {
    const QString base = qv::reg::testing::sendToLibrary().base + "/qm-save";
    const QString from = base + "/from", to = base + "/to";
    file(to, "Bill.pdf");
    ExtQMController qm({{"ScanMode", 5}, {"SaveFolderPath", from}});
    qm._actionInfoList = {record("Bill", {file(from, "a.pdf"), file(from, "b.pdf")}),
                          record("Memo", {file(from, "c.pdf")})};
    ASSERT_EQ(qm.saveFilesToNewSaveFolder(1, to), ActErr_OK);
    EXPECT_EQ(names(to), (QStringList{"Bill.pdf", "Bill_001.pdf", "Bill_002.pdf", "Memo.pdf"}));
    EXPECT_TRUE(names(from).isEmpty()) << "saved as files only: moved";
    EXPECT_EQ(qm._newSaveFilePaths,
              (QStringList{to + "/Bill_001.pdf", to + "/Bill_002.pdf", to + "/Memo.pdf"}));
    EXPECT_EQ(qm.filesToShow(), qm._newSaveFilePaths);
    // Moved, they are the scan's files: its records name them where they went.
    EXPECT_EQ(qm._actionInfoList[0]->imagePaths(), (QStringList{to + "/Bill_001.pdf", to + "/Bill_002.pdf"}));
    EXPECT_EQ(qm._actionInfoList[1]->imagePaths(), QStringList{to + "/Memo.pdf"});
}

// The document an office helper is to make of each content of a scan: the title with the office
// extension in the save folder, numbered past the files there and the names the scan already took.
TEST(QMSaveFolder, OfficeDocumentsAreNamedApartInTheSaveFolder) {
    const QString base = qv::reg::testing::sendToLibrary().base + "/office-names";
    const QString pdf = file(base + "/office", "Bill.pdf");
    file(base + "/save", "Bill.docx");
    auto r = record("Bill", {pdf});
    r->_saveFolderPath = base + "/save";
    const struct {
        QStringList used;
        const char* expected;
    } cases[] = {
        {{}, "Bill_001.docx"}, {{"Bill_001.docx"}, "Bill_002.docx"}, {{"bill_001.DOCX"}, "Bill_002.docx"}};
    for (const auto& c : cases) {
        const auto [code, dic] = OfficeOperate::getPDFToTmpNewName(*r, c.used, "docx");
        ASSERT_EQ(code, ActErr_OK);
        EXPECT_EQ(dic.value("SrcPath").toString(), pdf);
        EXPECT_EQ(dic.value("DesPath").toString(), base + "/save/" + c.expected);
    }
    r->_title = "a/b";
    EXPECT_EQ(OfficeOperate::getPDFToTmpNewName(*r, {}, "docx").first, ActErr_InfoError)
        << "a title never names a place outside the folder";
    r->_title = "Bill";
    r->_saveFolderPath = base + "/gone";
    EXPECT_EQ(OfficeOperate::getPDFToTmpNewName(*r, {}, "docx").first, ActErr_FolderNotExist);
}

TEST(QMSaveFolder, AFailedCopyLeavesBothFoldersAsTheyWere) {
    const QString base = qv::reg::testing::sendToLibrary().base + "/qm-fail";
    const QString from = base + "/from", to = base + "/to";
    QDir().mkpath(to);
    ExtQMController qm({{"ScanMode", 5}, {"SaveFolderPath", from}});
    const QString first = file(from, "a.pdf");
    qm._actionInfoList = {record("Bill", {first}), record("Memo", {from + "/gone.pdf"})};
    EXPECT_EQ(qm.saveFilesToNewSaveFolder(1, to), ActErr_FileAccessError);
    EXPECT_TRUE(names(to).isEmpty()) << names(to).join(',').toStdString();
    EXPECT_TRUE(QFileInfo::exists(first)) << "the original stays while not every copy is made";
    EXPECT_TRUE(qm._newSaveFilePaths.isEmpty());
}

TEST(QMSaveFolder, RegisteredScansKeepTheirFilesAndANonNumberFormatNeedsNoFolder) {
    const QString base = qv::reg::testing::sendToLibrary().base + "/qm-keep";
    const QString from = base + "/from", to = base + "/to";
    QDir().mkpath(to);
    ExtQMController qm({{"ScanMode", 5}, {"SaveFolderPath", base + "/gone"}});
    qm._actionInfoList = {record("Bill", {file(from, "a.pdf")}), record("../x/y", {file(from, "b.pdf")})};
    ASSERT_EQ(qm.saveFilesToNewSaveFolder(0, to), ActErr_OK);
    EXPECT_EQ(names(from), (QStringList{"a.pdf", "b.pdf"}));
    // The title names a file of the folder, never a path out of it.
    EXPECT_EQ(names(to), (QStringList{"Bill.pdf", "xy.pdf"}));
    EXPECT_EQ(names(base), QStringList());
    // An application given contact files does not need the scan's folder; one given the files does.
    EXPECT_TRUE(qm.checkProfileSaveFolderAccess(1, {{"ExtAppExportFormat", 3}}));
    EXPECT_FALSE(qm.checkProfileSaveFolderAccess(1, {{"ExtAppExportFormat", 1}}));
    EXPECT_FALSE(qm.checkProfileSaveFolderAccess(4, {}));
}
