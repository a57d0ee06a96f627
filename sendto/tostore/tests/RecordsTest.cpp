// The send-to-store program's records on real files: the reader's file identities and receipt
// texts, the title and date rules, and the commit: a PDF with a page removed and one turned, a JPEG
// page set aside until the engine answers, a removed content, and the roll-back after an engine
// error, checked with qpdf, pdfinfo and cmp.
#include "sendto/folder/STFSaveWork.h"
#include "sendto/tostore/STQVDazuRecords.h"

#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qv::sendto::tostore;

namespace {

QString tempDir(const char* name) {
    return QString::fromStdString(qv::testing::makeTempDir(name));
}

// A file that cannot be opened reads as "<missing>", so a comparison can tell an absent file from
// an empty one.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Writes an A6 PDF with "Page 1", "Page 2" and so on, one text to a page, so that each page can be
// told apart after an edit.
void writePdf(const QString& path, int pages) {
    // Text needs the fonts of a GUI application.
    static int argc = 1;
    // QGuiApplication keeps references to argc and argv for its whole life, so both are static and
    // outlive this call.
    static char name[] = "tostore_records_test";
    static char* argv[] = {name, nullptr};
    // An application object that already exists is used as it is. Otherwise one is made on the
    // first call and stays until the process ends; a second one in the same process is not
    // allowed.
    static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A6));
    QPainter p(&writer);
    for (int i = 0; i < pages; ++i) {
        // The writer starts with a page already open, so three pages need only two newPage calls.
        if (i) writer.newPage();
        p.drawText(100, 100, QStringLiteral("Page %1").arg(i + 1));
    }
}

// ASSERT_TRUE needs a function that returns void. A failed save leaves this helper only; the
// calling code carries on with the test marked as failed.
void writeJpeg(const QString& path, QColor color) {
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(path, "JPEG"));
}

// Runs a tool to its end, waiting at most two minutes, and gives its exit code with standard
// output followed by standard error.
std::pair<int, QString> run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// A scan of three contents: a three-page PDF receipt, a three-page JPEG document, a one-page PDF.
struct Scan {
    // Builds the scan in the order a hand-over needs: the page files first, then the plist that
    // names them, then the reader on that plist, and last the save work, fed with the contents as
    // the reader first saw them.
    Scan() {
        // path() builds on the folder, so it has to be set before the first file is written.
        folder = tempDir("scan");
        writePdf(path("a.pdf"), 3);
        writeJpeg(path("b1.jpg"), Qt::red);
        writeJpeg(path("b2.jpg"), Qt::green);
        writeJpeg(path("b3.jpg"), Qt::blue);
        writePdf(path("c.pdf"), 1);
        const auto file = [this](const char* n) { return QVariantMap{{"FilePath", path(n)}}; };
        // Content 1 carries codes, not texts: V2 and C1 are found in the lists further down, while
        // S9 is left without a match on purpose. Content 2 keeps each page in a file of its own;
        // the other two hold all their pages in one PDF.
        const QVariantList data{
            QVariantMap{{"ContentID", "x-qvstore://S/Content/p1"},
                        {"Title", "A"},
                        {"DocType", 3},
                        {"FileCount", 1},
                        {"TotalPageCount", 3},
                        {"reserveInteger0", 0},
                        {"FileDataArray", QVariantList{file("a.pdf")}},
                        {"ReceiptInfo", QVariantMap{{"vendor", "V2"},
                                                    {"category", "C1"},
                                                    {"subcategory", "S9"},
                                                    {"amount", 12.5},
                                                    {"gst", 1.25}}}},
            QVariantMap{{"ContentID", "x-qvstore://S/Content/p2"},
                        {"Title", "B"},
                        {"DocType", 1},
                        {"FileCount", 3},
                        {"TotalPageCount", 3},
                        {"FileDataArray", QVariantList{file("b1.jpg"), file("b2.jpg"), file("b3.jpg")}}},
            QVariantMap{{"ContentID", "x-qvstore://S/Content/p3"},
                        {"Title", "C"},
                        {"DocType", 1},
                        {"FileCount", 1},
                        {"TotalPageCount", 1},
                        {"FileDataArray", QVariantList{file("c.pdf")}}},
        };
        // The vendor and category lists turn codes into texts. Subcategories hang under their
        // category as "children", and C1 has only S1 there.
        const QVariantMap result{
            {"CONTENTS", QVariantMap{{"ContentsCount", 3}, {"ContentsData", data}}},
            {"INFO",
             QVariantMap{
                 {"ProfileID", "P1"}, {"ScannerName", "Falcon"}, {"AEDevice", 1}, {"ConnectMode", 2}}},
            {"vendor", QVariantList{QVariantMap{{"code", "V1"}, {"value", "Shop One"}},
                                    QVariantMap{{"code", "V2"}, {"value", "Shop Two"}}}},
            {"category", QVariantList{QVariantMap{
                             {"code", "C1"},
                             {"value", "Travel"},
                             {"children", QVariantList{QVariantMap{{"code", "S1"}, {"value", "Taxi"}}}}}}},
        };
        plist = path("ExportResult.plist");
        // A constructor cannot use the ASSERT macros, because they return from the function with a
        // value expression, so a failure here is only recorded.
        EXPECT_TRUE(qv::plist::writePlist(plist, result, qv::plist::Format::Xml));
        files.setOldContentsInfo({plist});
        work.setAcceptedFolders({folder});
        const QVariantMap old = files.getOldContentsInfo();
        // Content keys count from 1, and the contents are added in that order, so the edit records
        // of content d sit at index d - 1 of filesEditInfo().
        for (int d = 1; d <= 3; ++d)
            work.initFilesEditInfo(old.value(contentKey(d)).toMap());
    }
    QString path(const char* n) const { return QDir(folder).filePath(QLatin1String(n)); }
    // Gives a copy. A change to it reaches the reader only through updateContentsInfo.
    QVariantMap content(int d) { return files.getContentsInfo().value(contentKey(d)).toMap(); }
    // Records `infos` as the page edits of every file of content d.
    void editPages(int d, const QVariantMap& infos) {
        // toMap() returns a copy at both levels, so each file record is changed and put back into
        // the map, and the map is then put back into the list. Without the last assignment the
        // edits would be lost.
        QVariantMap records = work.filesEditInfo()[d - 1].toMap();
        for (auto it = records.begin(); it != records.end(); ++it) {
            QVariantMap r = it.value().toMap();
            r.insert("FileEditedInfo", infos);
            it.value() = r;
        }
        work.filesEditInfo()[d - 1] = records;
    }

    QString folder;
    QString plist;
    STQVDazuFiles files;
    qv::sendto::folder::STFSaveWork work;
};

// Reads the export twice and checks what the reader adds to it: fresh file identities, the folder
// to save in and the texts behind the receipt codes.
TEST(STQVDazuRecords, ReaderGivesNewFileIdsAndReceiptTexts) {
    Scan scan;
    const QVariantMap a = scan.content(1);
    EXPECT_EQ(scan.files.getContentsInfo().value("ProfileID").toString(), "P1");
    // The save folder is the one that holds the scanned files and the plist.
    EXPECT_EQ(scan.files.getSaveFolder(), scan.folder);
    const QVariantMap receipt = a.value("ReceiptInfo").toMap();
    // Code V2 is looked up in the export's vendor list and replaced by its value. A code without a
    // match, such as S9 below, stays as it is.
    EXPECT_EQ(receipt.value("vendor").toString(), "Shop Two");
    EXPECT_EQ(receipt.value("category").toString(), "Travel");
    EXPECT_EQ(receipt.value("subcategory").toString(), "S9"); // no child has that code
    // A second reader on the same plist gives the same file another FileID, so an identity holds
    // within one reader and must not be compared across two.
    STQVDazuFiles again;
    again.setOldContentsInfo({scan.plist});
    const QString first = a.value("FileDataArray").toList().value(0).toMap().value("FileID").toString();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(first, again.getContentsInfo()
                         .value(contentKey(1))
                         .toMap()
                         .value("FileDataArray")
                         .toList()
                         .value(0)
                         .toMap()
                         .value("FileID")
                         .toString());
    STQVDazuContentsPlistInfo missing;
    missing.setPlistPath(scan.path("none.plist"));
    EXPECT_EQ(missing.readPlistInfo(), kNoExportResult);
}

TEST(STQVDazuRecords, TitleRulesAndCreator) {
    // The title is cut at the first line feed before it is judged: "\nrest" counts as empty, and
    // 64 letters followed by "\nmore" pass although the whole text has 69 characters. A dot is
    // refused only at the front, a slash inside the title as well.
    struct Case {
        QString title;
        int status;
    } cases[] = {{QString(64, u'a'), kTitleOK},
                 {QString(65, u'a'), kTitleTooLong},
                 {QStringLiteral("a.b"), kTitleOK},
                 {QStringLiteral(".ab"), kTitleCannotBeUsed},
                 {QStringLiteral("a/b"), kTitleCannotBeUsed},
                 {QStringLiteral("\nrest"), kTitleEmpty},
                 {QString(64, u'a') + QStringLiteral("\nmore"), kTitleOK}};
    for (const Case& c : cases)
        EXPECT_EQ(checkFileNameIsAvailable(c.title, 0, 3), c.status) << c.title.toStdString();
    // Everything from the first line feed on is dropped; a carriage return does not end the text
    // and is kept.
    EXPECT_EQ(deleteValidCharacters(QStringLiteral("one\rtwo\nthree")), "one\rtwo");
    // AEDevice 1 together with ConnectMode 2 adds "EZR (W)" to the scanner name. Without the two
    // keys the name stands alone, and without INFO the creator is empty.
    EXPECT_EQ(getEditFileCreator(
                  {{"INFO", QVariantMap{{"ScannerName", "Falcon"}, {"AEDevice", 1}, {"ConnectMode", 2}}}}),
              "Quvindra Zove #FalconEZR (W)");
    EXPECT_EQ(getEditFileCreator({{"INFO", QVariantMap{{"ScannerName", "Falcon"}}}}),
              "Quvindra Zove #Falcon");
    EXPECT_TRUE(getEditFileCreator({}).isEmpty());
}

TEST(STQVDazuRecords, TypedDatesAreCompleted) {
    const QDate may17(2025, 5, 17);
    const QDate jan31(2025, 1, 31);
    // Missing parts are taken from the given day: "2024" on 17 May 2025 becomes 17 May 2024. When
    // that day does not exist in the typed month, the first is used: "2024/2" on 31 January gives
    // 1 February, and "2023/02" on 30 March does the same.
    struct Case {
        QString typed;
        QDate today;
        QDate expected;
    } cases[] = {
        {"2024", may17, QDate(2024, 5, 17)},
        {"2024/", may17, QDate(2024, 5, 17)},
        {"2024/5", may17, QDate(2024, 5, 17)},
        {"2024/2", jan31, QDate(2024, 2, 1)},
        {"2024/05/03", may17, QDate(2024, 5, 3)},
        {"9999/12/31", may17, QDate(9999, 12, 31)},
        {"2023/02", QDate(2025, 3, 30), QDate(2023, 2, 1)},
    };
    // A refused text becomes an invalid QDate here, so it fails the comparison instead of reading
    // an empty optional.
    for (const Case& c : cases)
        EXPECT_EQ(dateFromTypedText(c.typed, c.today).value_or(QDate()), c.expected) << c.typed.toStdString();
    EXPECT_FALSE(dateFromTypedText("20240517", may17)); // eight digits without separators are no date
    EXPECT_FALSE(dateFromTypedText("2024/13/01", may17));
    // The due date travels as text, so writing and reading it must give the same day back.
    EXPECT_EQ(dueDateFromText(dueDateText(QDate(2024, 5, 17))).value_or(QDate()), QDate(2024, 5, 17));
}

TEST(STQVDazuRecords, SavingWithoutChangesReportsOnlyTheRules) {
    Scan scan;
    QVariantMap result;
    // No edited copies are written first, so the copies folder is empty and the commit must manage
    // without them. The 1 passed here is expected again as IsOpenQuvindraDazu.
    ASSERT_EQ(SaveDirSaveLauncherResult(scan.work, tempDir("copies"), scan.files, 1, &result), 0);
    const QVariantMap contents = result.value("CONTENTS").toMap();
    EXPECT_EQ(contents.value("ContentsCount").toInt(), 3);
    EXPECT_EQ(contents.value("IsOpenQuvindraDazu").toInt(), 1);
    EXPECT_FALSE(contents.contains("IsOpenSaveFolder"));
    const QVariantList data = contents.value("ContentsData").toList();
    // The entries are read with at() below, which needs the size to be right, so a wrong size ends
    // the test.
    ASSERT_EQ(data.size(), 3);
    const QVariantMap a = data.at(0).toMap();
    EXPECT_EQ(a.value("ContentID").toString(), "x-qvstore://S/Content/p1");
    EXPECT_EQ(a.value("SavePath").toString(), scan.folder);
    EXPECT_TRUE(a.value("ModifyPaths").toList().isEmpty());
    EXPECT_TRUE(a.value("DelPaths").toList().isEmpty());
    EXPECT_FALSE(a.contains("RotateFlag"));
    const QVariantMap receipt = a.value("ReceiptInfo").toMap();
    // keys() of a QVariantMap comes sorted, and the expected list is in that order. The unchanged
    // vendor, category, subcategory and amount are not reported, while receiptDate and
    // reserveText42 are, although the export had neither.
    EXPECT_EQ(receipt.keys(), (QStringList{"gst", "receiptDate", "reserveText42"}));
    EXPECT_EQ(receipt.value("receiptDate").toString(), "");
}

TEST(STQVDazuRecords, CommitSetsAsideAndRestoresOnEngineError) {
    Scan scan;
    // The bytes are taken before any edit, as the measure for both the set-aside files and the
    // restored ones.
    const QByteArray pdfBefore = readFile(scan.path("a.pdf"));
    const QByteArray jpegBefore = readFile(scan.path("b2.jpg"));
    const QByteArray cBefore = readFile(scan.path("c.pdf"));
    // Content 1: page 2 removed, page 3 turned; content 2: page 2 of 3 removed; content 3 removed.
    scan.editPages(1, {{"ArrDeletePages", QVariantList{1}}, {"RotateInfo", QVariantMap{{"3", "90"}}}});
    // The contents are edited on copies, as the window's data would be. Dropping entry 1 removes
    // b2.jpg, the second page, and both counts go from 3 to 2 with it so that they still match the
    // file list.
    QVariantMap contents = scan.files.getContentsInfo();
    QVariantMap b = contents.value(contentKey(2)).toMap();
    QVariantList bFiles = b.value("FileDataArray").toList();
    bFiles.removeAt(1);
    b.insert("FileDataArray", bFiles);
    b.insert("FileCount", 2);
    b.insert("TotalPageCount", 2);
    QVariantMap a = contents.value(contentKey(1)).toMap();
    QVariantMap receipt = a.value("ReceiptInfo").toMap();
    // Vendor and amount change but the category does not, so the result must carry the first two
    // and leave the category out.
    receipt.insert("vendor", "Shop One");
    receipt.insert("amount", 20.0);
    a.insert("ReceiptInfo", receipt);
    a.insert("reserveInteger0", 1);
    a.insert("Title", "Renamed");
    // Content 3 is removed by leaving out its key and lowering the count to 2.
    scan.files.updateContentsInfo(
        {{"ProfileID", "P1"}, {"ContentsCount", 2}, {contentKey(1), a}, {contentKey(2), b}});
    // Index 2 is the edit record of content 3. It has to go together with the content, so that
    // records and contents stay in step.
    scan.work.filesEditInfo().removeAt(2);

    const QString copies = tempDir("copies");
    // The edited files must be in the copies folder before the commit puts them in place. Removed
    // pages count from 0 and turned pages from 1, both in the scan's numbering, so original page 3
    // ends up as page 2 of the copy, turned by 90 degrees.
    ASSERT_TRUE(scan.work.writeEditedCopies(copies));
    QVariantMap result;
    ASSERT_EQ(SaveDirSaveLauncherResult(scan.work, copies, scan.files, 0, &result), 0);
    const QVariantList data = result.value("CONTENTS").toMap().value("ContentsData").toList();
    // The result keeps one entry for each scanned content, in the old order; the removed one is an
    // empty map in third place rather than a gap.
    ASSERT_EQ(data.size(), 3);
    const QVariantMap ea = data.at(0).toMap();
    EXPECT_EQ(ea.value("Title").toString(), "Renamed");
    EXPECT_EQ(ea.value("reserveInteger0").toInt(), 1);
    // The path reported is that of the scanned file, now with new contents, not that of the edited
    // copy.
    EXPECT_EQ(ea.value("ModifyPaths").toStringList(), QStringList{scan.path("a.pdf")});
    EXPECT_TRUE(ea.value("DelPaths").toList().isEmpty());
    EXPECT_EQ(ea.value("ReceiptInfo").toMap().value("vendor").toString(), "Shop One");
    EXPECT_DOUBLE_EQ(ea.value("ReceiptInfo").toMap().value("amount").toDouble(), 20.0);
    EXPECT_FALSE(ea.value("ReceiptInfo").toMap().contains("category"));
    EXPECT_EQ(data.at(1).toMap().value("DelPaths").toStringList(), QStringList{scan.path("b2.jpg")});
    EXPECT_TRUE(data.at(2).toMap().isEmpty());
    // Both a single removed page file and the file of a removed content are listed. The replaced
    // a.pdf is not, since it still exists.
    EXPECT_EQ(scan.work.deletedPaths(), (QStringList{scan.path("b2.jpg"), scan.path("c.pdf")}));

    // The replaced PDF is whole and has two pages, the last one turned.
    EXPECT_EQ(run("qpdf", {"--check", scan.path("a.pdf")}).first, 0);
    // With a page range pdfinfo prints the size and rotation of each page in it, which the check
    // on page 2 relies on.
    const QString info = run("pdfinfo", {"-f", "1", "-l", "2", scan.path("a.pdf")}).second;
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page +2 rot:\\s+90"))) << info.toStdString();
    // Removed and replaced files wait under their set-aside names.
    EXPECT_FALSE(QFileInfo::exists(scan.path("b2.jpg")));
    // A set-aside file stays in the scan's folder with ".~tmp" put before its name: b2.jpg waits
    // as .~tmpb2.jpg.
    EXPECT_EQ(readFile(scan.path(".~tmpb2.jpg")), jpegBefore);
    EXPECT_EQ(readFile(scan.path(".~tmpa.pdf")), pdfBefore);
    EXPECT_EQ(readFile(scan.path(".~tmpc.pdf")), cBefore);

    // The engine answers with an error: every file comes back byte for byte.
    scan.work.callBackTempFile();
    // cmp exits with 2 when it cannot read one of its files, against 0 for equal and 1 for
    // different ones. Here 2 means that the set-aside name is gone; the byte checks below show
    // that the originals are back.
    for (const char* n : {"a.pdf", "b2.jpg", "c.pdf"})
        EXPECT_EQ(run("cmp", {scan.path(n), scan.path((QByteArray(".~tmp") + n).constData())}).first, 2) << n;
    EXPECT_EQ(readFile(scan.path("a.pdf")), pdfBefore);
    EXPECT_EQ(readFile(scan.path("b2.jpg")), jpegBefore);
    EXPECT_EQ(readFile(scan.path("c.pdf")), cBefore);

    // The next Save replaces again; the engine's success removes the set-aside files.
    ASSERT_EQ(SaveDirSaveLauncherResult(scan.work, copies, scan.files, 0, &result), 0);
    // This Save worked from the copies of the first one, with no second writeEditedCopies, so a
    // commit and a roll-back must leave the copies folder usable.
    EXPECT_NE(readFile(scan.path("a.pdf")), pdfBefore);
    EXPECT_TRUE(scan.work.deleteTempFile());
    for (const char* n : {".~tmpa.pdf", ".~tmpb2.jpg", ".~tmpc.pdf"})
        EXPECT_FALSE(QFileInfo::exists(scan.path(n))) << n;
}

TEST(STQVDazuRecords, SettingsFileDefaultsAndSwitches) {
    // The file is written directly by the test before any settings object saves it, so its folder
    // has to exist first.
    const QString prefs = QString::fromStdString(qv::paths::preferencesDir());
    QDir().mkpath(prefs);
    const QString file = STQVDazuPlistInfo::settingPlistPath();
    EXPECT_TRUE(file.startsWith(prefs));
    // A file holding only the launch mode is reset with the launch mode kept.
    ASSERT_TRUE(qv::plist::writePlist(file, QVariantMap{{"LaunchMode", 2}}, qv::plist::Format::Xml));
    STQVDazuPlistInfo settings;
    // Reading reports false because the switches are missing. The reset then adds their defaults,
    // 1 for the store window and 0 for the dialog, and leaves LaunchMode at 2.
    EXPECT_FALSE(settings.readSettingPlistConfig());
    settings.resetSettingPlistConfig();
    // Keys are matched without regard to case, here and when a switch is set below.
    EXPECT_EQ(settings.getConfigForKey("launchmode").toInt(), 2);
    EXPECT_EQ(settings.getConfigForKey("QVDazuWndDisplay").toInt(), 1);
    EXPECT_EQ(settings.getConfigForKey("STQVDazuDialogDisPlay").toInt(), 0);
    settings.setSettingPlistConfig(1, "stqvdazudialogdisplay");
    settings.setSettingPlistConfig(9, "LaunchMode"); // not a switch: ignored
    ASSERT_TRUE(settings.saveSettingPlistConfig());
    // A second object reads the file anew, so these values come from disk. LaunchMode is still 2,
    // as the 9 was not taken.
    STQVDazuPlistInfo again;
    EXPECT_TRUE(again.readSettingPlistConfig());
    EXPECT_EQ(again.getConfigForKey("STQVDazuDialogDisPlay").toInt(), 1);
    EXPECT_EQ(again.getConfigForKey("LaunchMode").toInt(), 2);
}

} // namespace

// The window frame: a frame partly above the visible area is kept (only left, bottom and right are
// checked); one sticking out at the right, or smaller than the minimum, falls back to the default.
TEST(STQVDazuRecords, WindowFrameMemory) {
    using qv::sendto::folder::storedWindowFrame;
    using qv::sendto::folder::storeWindowFrame;
    const QString domain = QStringLiteral("jp.co.quelt.ScanToQVDazu");
    const QRect full(0, 0, 1920, 1080);
    // The visible area leaves out the top 30 rows of the screen, so it spans y 30 to 1080.
    const QRect visible(0, 30, 1920, 1050);
    const QSize minimum(1180, 680);
    EXPECT_FALSE(storedWindowFrame(domain, minimum));
    // The top at y 10 lies above the visible area, but the right edge at 1300 and the bottom at
    // 710 are inside, so the frame is kept.
    storeWindowFrame(domain, QRect(100, 10, 1200, 700), minimum, full, visible);
    EXPECT_EQ(storedWindowFrame(domain, minimum).value_or(QRect()), QRect(100, 10, 1200, 700));
    storeWindowFrame(domain, full, minimum, full, visible); // the full screen frame stores nothing
    EXPECT_EQ(storedWindowFrame(domain, minimum).value_or(QRect()), QRect(100, 10, 1200, 700));
    // The right edge would be at 900 + 1200 = 2100, beyond 1920. Storing such a frame also drops
    // the one remembered before, so nothing is found afterwards.
    storeWindowFrame(domain, QRect(900, 100, 1200, 700), minimum, full, visible);
    EXPECT_FALSE(storedWindowFrame(domain, minimum));
    // The edges at 10, 810 and 600 would all fit; it is the size of 800 by 500 against the minimum
    // of 1180 by 680 that rules this frame out.
    storeWindowFrame(domain, QRect(10, 100, 800, 500), minimum, full, visible);
    EXPECT_FALSE(storedWindowFrame(domain, minimum));
}
