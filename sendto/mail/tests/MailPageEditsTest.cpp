// The mail window's page edits: turns renumbered when a file leaves the list, dropped when the file
// changes on disk, written back over the scanned files with backups, and rolled back (byte for byte)
// when the hand-off fails.
#include "STMMainController.h"
#include "STMPageEdits.h"
#include "sendto/mail/STMMailHandOff.h"
#include "sendto/mail/STMPlistInfo.h"

#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPushButton>
#include <QTableWidget>

using namespace qv::sendto::mail;

namespace {

QString tempDir() {
    return QString::fromStdString(qv::testing::makeTempDir("mailedits"));
}

// The pages are 40 by 20, not square, so that a quarter turn shows in the size as 20 by 40. The
// red value grows by 20 a page, which tells the pages apart and keeps the colour valid up to 13
// pages.
QStringList makeJpegs(const QString& folder, int count) {
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(QColor(20 * i, 100, 200));
        const QString path = QDir(folder).filePath(QStringLiteral("page%1.jpg").arg(i + 1));
        EXPECT_TRUE(image.save(path, "JPEG", 80));
        paths << path;
    }
    return paths;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// rotate and removeFile count files from 0, while the keys of rotateInfo are page numbers from 1.
// The turns start as pages 2 and 5; removing index 2 moves page 5 to 4, and removing index 1 drops
// the turn of page 2 and moves 4 to 3.
TEST(MailPageEdits, RemovingAFileMovesLaterTurnsDown) {
    STMPageEdits edits(makeJpegs(tempDir(), 5));
    ASSERT_TRUE(edits.rotate(1, 90));  // page 2
    ASSERT_TRUE(edits.rotate(4, 270)); // page 5
    edits.removeFile(2);               // file 3
    EXPECT_EQ(edits.rotateInfo(), (QMap<int, int>{{2, 90}, {4, 270}}));
    edits.removeFile(1); // the turned file itself
    EXPECT_EQ(edits.rotateInfo(), (QMap<int, int>{{3, 270}}));
    EXPECT_TRUE(edits.rotate(2, 90));
    EXPECT_EQ(edits.rotation(2), 0); // 270 + 90 is upright again
}

TEST(MailPageEdits, AFileChangedOnDiskDropsItsTurn) {
    const QStringList files = makeJpegs(tempDir(), 2);
    STMPageEdits edits(files);
    ASSERT_TRUE(edits.rotate(0, 90));
    ASSERT_TRUE(edits.rotate(1, 90));
    QFile changed(files[0]);
    ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
    // Only the modification time changes, by an hour into the past, while the bytes stay the same.
    // So a differing time is enough for refresh to drop the turn, even an older one; the untouched
    // second file keeps its turn.
    ASSERT_TRUE(changed.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                    QFileDevice::FileModificationTime));
    changed.close();
    edits.refresh(0);
    edits.refresh(1);
    EXPECT_EQ(edits.rotateInfo(), (QMap<int, int>{{2, 90}}));
}

// The order matters: the turned pages are first written to a temporary folder, then put over the
// scanned files with backups, and the rollback works from those backups.
TEST(MailPageEdits, WriteBackReEncodesAndRollsBackByteForByte) {
    const QStringList files = makeJpegs(tempDir(), 3);
    QList<QByteArray> originals;
    for (const QString& path : files)
        originals << readAll(path);
    STMPageEdits edits(files);
    ASSERT_TRUE(edits.rotate(0, 90));
    edits.removeFile(2);
    const QString folder = edits.saveFileToTemporary(tempDir());
    ASSERT_FALSE(folder.isEmpty());
    // A turned page is replaced by its temporary file, and an unturned one keeps its own path. The
    // removed third file is no longer in edits.files(), so two paths come back.
    EXPECT_EQ(STMPageEdits::changeSTMFilesList(edits.files(), folder),
              (QStringList{QDir(folder).filePath("page1.jpg"), files[1]}));
    // The full list of three goes in, so that the file missing from the edits can be found and
    // moved aside.
    ASSERT_EQ(edits.saveFilesAfterEdit(files, folder), 0);
    EXPECT_EQ(QImageReader(files[0]).size(), QSize(20, 40)); // turned and re-encoded in place
    EXPECT_FALSE(QFileInfo::exists(files[2]));               // removed: moved aside
    EXPECT_TRUE(QFileInfo::exists(STMPageEdits::backupPath(files[2])));
    edits.callBackTempFile();
    // JPEG loses detail when saved, so turning the picture back would not pass this; the original
    // bytes have to return, for the removed file as well.
    for (int i = 0; i < files.size(); ++i)
        EXPECT_EQ(readAll(files[i]), originals[i]) << i;
    EXPECT_FALSE(QFileInfo::exists(STMPageEdits::backupPath(files[0])));
}

TEST(MailPageEdits, FailedHandOffRestoresEveryEditedFile) {
    setLaunchMode(4);
    const QString settings = mailSettingFilePath(4);
    QDir().mkpath(QFileInfo(settings).absolutePath());
    // Deleting after the send is switched on here, yet a hand-off that fails must still leave the
    // scanned files.
    ASSERT_TRUE(qv::plist::writePlist(
        settings,
        QVariantMap{{"Quvindra Settings",
                     QVariantMap{{"STMPreview", 1}, {"STMDeleteFile", 1}, {"STMMaxFileSize", 3}}},
                    {"LaunchMode", 4}},
        qv::plist::Format::Xml));
    const QStringList files = makeJpegs(tempDir(), 3);
    QList<QByteArray> originals;
    for (const QString& path : files)
        originals << readAll(path);
    // The copy folder cannot be made: the hand-off fails after the write-back.
    const QString root = mailCopyRoot();
    QDir(root).removeRecursively();
    // A plain file takes the place of the copy folder; the last character of the root is cut off
    // to get a file path.
    QFile blocker(root.chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 1);
    // Taken before the move, which leaves presenter empty. It is used only while that presenter is
    // the current one.
    auto* alerts = presenter.get();
    qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
    {
        STMMainController controller(files, {});
        int closedWith = 0;
        // Records the exit code in place of ending the test process. The start value 0 differs
        // from both results seen in these tests: 2 after this failed hand-off, 1 after a send that
        // works.
        controller.quitApplication = [&](int code) { closedWith = code; };
        controller.runWindow();
        controller.rotateAction(0, 90);
        controller.rotateAction(1, 270);
        controller.imageDelete(2); // the first removal asks; the recorded answer 1 is No
        EXPECT_EQ(controller.files().size(), 3);
        alerts->setAnswer(0);
        controller.imageDelete(2);
        EXPECT_EQ(controller.files().size(), 2);
        alerts->setAnswer(0); // the no-write-access question: Yes keeps the files
        // click() runs the button's handler before it returns, so closedWith can be checked on the
        // next line.
        controller.window()->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        EXPECT_EQ(closedWith, 2);
    }
    qv::appkit::AlertPresenter::setCurrent(nullptr);
    // The blocking file must go, or later tests could not make their copy folder.
    QFile::remove(root.chopped(1));
    for (int i = 0; i < files.size(); ++i)
        EXPECT_EQ(readAll(files[i]), originals[i]) << i;
    for (const QString& path : files)
        EXPECT_FALSE(QFileInfo::exists(STMPageEdits::backupPath(path)));
}

TEST(MailPageEdits, TurnedPageIsSentReEncodedUnderItsName) {
    setLaunchMode(4);
    const QString settings = mailSettingFilePath(4);
    QDir().mkpath(QFileInfo(settings).absolutePath());
    ASSERT_TRUE(qv::plist::writePlist(
        settings,
        QVariantMap{{"Quvindra Settings",
                     QVariantMap{{"STMPreview", 1}, {"STMDeleteFile", 0}, {"STMMaxFileSize", 3}}},
                    {"LaunchMode", 4}},
        qv::plist::Format::Xml));
    const QStringList files = makeJpegs(tempDir(), 2);
    const QByteArray before = readAll(files[0]);
    // The environment has to name the record already; with no path the wait below would run out.
    const QString record = qEnvironmentVariable("QV_MAIL_RECORD");
    QFile::remove(record);
    qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>());
    STMMainController controller(files, {});
    int closedWith = 0;
    controller.quitApplication = [&](int code) { closedWith = code; };
    controller.runWindow();
    controller.rotateAction(0, 90);
    // Column 1 holds the display name. It is typed without an extension, and the copy still
    // arrives as Turned.jpg.
    controller.window()
        ->findChild<QTableWidget*>(QStringLiteral("filesTableView"))
        ->item(0, 1)
        ->setText("Turned");
    controller.window()->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    qv::appkit::AlertPresenter::setCurrent(nullptr);
    EXPECT_EQ(closedWith, 1);
    // One line for the request and one for each of the two files.
    ASSERT_TRUE(qv::testing::waitUntil([&] { return readAll(record).count('\n') >= 3; }, 20000));
    const QList<QByteArray> lines = readAll(record).split('\n');
    const QByteArray after = readAll(files[0]);
    EXPECT_NE(after, before);
    EXPECT_EQ(QImageReader(files[0]).size(), QSize(20, 40));
    // The bytes sent equal the scanned file as it is after the write-back, so the turned page went
    // out and not the old one. The message is cut to 120 characters because the line holds a whole
    // picture in hex.
    EXPECT_TRUE(lines[1].endsWith("/Turned.jpg\t" + after.toHex())) << lines[1].left(120).toStdString();
    EXPECT_TRUE(QFileInfo::exists(files[1])); // the preview keeps the scanned files
}
