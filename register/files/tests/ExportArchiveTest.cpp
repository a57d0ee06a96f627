// The export archive's records and its reader and writer in process: the reading rules of the JSON
// records, the date text, the entry order of one content, and archives from outside that try to
// leave their folder, lie about their data or end early.
#include "register/files/ExportRecords.h"
#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"
#include "register/files/ZipHandler.h"

#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <zip.h>

using namespace qv::reg;

namespace {

QString tempDir(const char* name) {
    return QString::fromStdString(qv::testing::makeTempDir(name));
}

// Creates the parent folders first, so callers can name nested paths such as "ResultFiles/r.txt"
// directly. A short write counts as failure, but the callers here ignore the result.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty bytes, so a missing file shows up in the comparison
// that follows and not as an error here.
QByteArray readFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Asks the external zipinfo tool for the entry names in archive order, so the writer is not judged
// by the project's own reader. If the tool is missing the list is empty and the name and count
// checks fail.
QStringList zipinfo(const QString& archive) {
    QProcess p;
    p.start("zipinfo", {"-1", archive});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// An archive made by libzip from (name, bytes) pairs; `link` entries are symbolic links.
QString craft(const QString& folder, const std::vector<std::pair<QString, QByteArray>>& files,
              const QStringList& links = {}) {
    const QString path = folder + "/crafted.zip";
    // The same path is reused by every call, so an archive made earlier in the test must be closed
    // and is gone after this.
    QFile::remove(path);
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // zip_source_buffer is told not to own the bytes (last argument 0), and libzip reads them only
    // in zip_close. This vector keeps them alive until then. When it grows, the byte arrays move
    // but their heap data stays where it is, so the pointers already handed over remain valid.
    std::vector<QByteArray> keep;
    for (const auto& [name, bytes] : files) {
        keep.push_back(bytes);
        zip_source_t* s = zip_source_buffer(za, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        const zip_int64_t i = zip_file_add(za, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
        // The upper 16 bits of the external attributes hold the Unix mode: 0120777 is the symbolic
        // link type with permissions 0777. The entry's bytes then serve as the link target.
        if (links.contains(name))
            zip_file_set_external_attributes(za, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
    }
    // The archive is written here, and only here, so `keep` has to be in scope up to this call.
    zip_close(za);
    return path;
}

QString entry(const QString& id, const QString& rest) {
    return ZipHandler::contentFolderEntry(id) + '/' + rest;
}

} // namespace

TEST(ExportRecords, ReadersTakeOnlyValuesOfTheirTypeAndKeepTheRest) {
    // One table of (key, value in the file, what the record holds after reading).
    Data_Content content;
    // An integer field takes a number only when it is whole: 3.5 and the text "3" leave the 0 in
    // place, while the double 3.0, the form JSON numbers arrive in, is read as 3.
    content.fromDic({{"ImpResult", 3.5}});
    EXPECT_EQ(content.ImpResult, 0);
    content.fromDic({{"ImpResult", QString("3")}});
    EXPECT_EQ(content.ImpResult, 0);
    content.fromDic({{"ImpResult", 3.0}});
    EXPECT_EQ(content.ImpResult, 3);

    // The sources are static and have to be set before the summary is built, which picks up 2.5 as
    // its DBVersion from the second one.
    Data_ExportSummary::setVersionSources([] { return QString("9.1"); }, [] { return 2.5; });
    Data_ExportSummary summary;
    EXPECT_EQ(summary.ExportDataId.size(), 36);
    EXPECT_EQ(summary.ExportDataId, summary.ExportDataId.toUpper());
    const QString id = summary.ExportDataId;
    // A summary that names another OS is not taken over at all: its DBVersion 7.0 is dropped along
    // with it and 2.5 stays. The same version without an OS key is accepted below.
    summary.fromDic(QVariantMap{{"OS", "Other"}, {"DBVersion", 7.0}});
    EXPECT_EQ(summary.OS, "Mac");
    EXPECT_EQ(summary.DBVersion, 2.5);
    EXPECT_EQ(summary.ExportDataId, id);
    summary.fromDic(QVariantMap{{"DBVersion", 7.0}});
    EXPECT_EQ(summary.DBVersion, 7.0);

    JsonData_ExportInfo info;
    // One element of the wrong type empties the whole list: the two good maps go with the 3. The
    // record still counts as readable, its FormatVersion is taken, and an ImportSummary that is a
    // list and not a map leaves the default.
    EXPECT_TRUE(
        info.fromDic(QVariantMap{{"ExportData", QVariantList{QVariantMap{{"Folders", QVariantList()}},
                                                             QVariantMap{{"Folders", QVariantList()}}, 3}},
                                 {"ImportSummary", QVariantList{1}},
                                 {"FormatVersion", 2}}));
    EXPECT_TRUE(info.ExportData.isEmpty());
    EXPECT_EQ(info.FormatVersion, 2);
    EXPECT_EQ(info.ImportSummary.ImportType, 0);
    // A folder without its contents list makes the whole record unreadable.
    JsonData_ExportInfo broken;
    // Unlike the mistyped list above, which is only dropped, this failure travels from the folder
    // up through the export data to the result of the outermost fromDic.
    EXPECT_FALSE(broken.fromDic(QVariantMap{
        {"ExportData",
         QVariantList{QVariantMap{{"Folders", QVariantList{QVariantMap{{"FolderName", "A"}}}}}}}}));
    // The writers put the writer's own operation type; the folder's disk path is never written.
    Data_Folder folder;
    folder.tmpExpFolderPath = "/secret";
    Data_ExportData data;
    data.Folders = {folder};
    info.ExportData = {data};
    // The field is set to the opposite of what each writer must put, so a writer that merely
    // copied it would fail: 0 has to come out as 1 for the import, 1 as 0 for the export.
    info.OperationType = 0;
    EXPECT_EQ(info.toDicImport().value("OperationType").toLongLong(), 1);
    info.OperationType = 1;
    EXPECT_EQ(info.toDicExport().value("OperationType").toLongLong(), 0);
    const QVariantMap written = info.toDicExport()
                                    .value("ExportData")
                                    .toList()
                                    .value(0)
                                    .toMap()
                                    .value("Folders")
                                    .toList()
                                    .value(0)
                                    .toMap();
    EXPECT_FALSE(written.contains("tmpExpFolderPath"));
    // The exact count catches a key added by mistake, which the check for one known name would
    // miss.
    EXPECT_EQ(written.size(), 6);
}

TEST(ExportRecords, ContentRecordsRoundTripAndTakeTheirMainDateParts) {
    // The process zone and the zone of the date itself are both nine hours east, so the day parts
    // below are those of the local date. The setting holds for the rest of the process.
    qputenv("TZ", "Asia/Tokyo");
    ContentRecord receipt = ContentRecord::make(4);
    // 1 January 2024 00:30 nine hours east of UTC is 31 December 2023 15:30 UTC.
    const QDateTime local(QDate(2024, 1, 1), QTime(0, 30), QTimeZone("Asia/Tokyo"));
    receipt.values.insert("ReceiptDate", local);
    receipt.values.insert("Amount", 12.5);
    receipt.values.insert("Label", QVariantList{QVariantMap{{"Label", "a"}, {"Order", 0}},
                                                QVariantMap{{"Label", "b"}, {"Order", 1}}});
    const QVariantMap dic = receipt.toDictionany();
    // The text is in UTC while the year and day parts are local, so one instant is written as 31
    // December 2023 in the text and as 1 January 2024 in the parts.
    EXPECT_EQ(dic.value("ReceiptDate").toString(), "2023/12/31 15:30:00");
    EXPECT_EQ(dic.value("ContentYear").toLongLong(), 2024);
    EXPECT_EQ(dic.value("ContentDay").toLongLong(), 1);
    // A date that was not set is written as empty text, and its year part as 1, not 0. Reading the
    // empty text back gives no date again.
    EXPECT_EQ(dic.value("Duedate").toString(), "");
    EXPECT_EQ(dic.value("ContentDueYear").toLongLong(), 1);
    EXPECT_EQ(dic.value("Amount").toDouble(), 12.5);
    EXPECT_EQ(dic.value("Label").toList().size(), 2);
    ContentRecord back = ContentRecord::make(4);
    back.fromDic(dic);
    // Only the instant survives the round trip, not the zone: 15:30 UTC comes back and equals
    // 00:30 in Tokyo.
    EXPECT_EQ(back.date("ReceiptDate"), local.toUTC());
    EXPECT_FALSE(back.date("Duedate"));
    EXPECT_EQ(back.list("Label").value(1).value("Label").toString(), "b");

    // Mistyped and out-of-range values leave the defaults.
    ContentRecord doc = ContentRecord::make(1);
    // The date has dashes and no time, so it does not match the written form "2023/12/31
    // 15:30:00". The key "Labels" is not the field "Label", so that list stays empty.
    doc.fromDic(QVariantMap{{"DocumentDate", "2024-03-05"},
                            {"ExpImpFiles", QVariantList{QVariantMap{{"FileType", 70000}}}},
                            {"Labels", QVariantList{QVariantMap{{"Label", "x"}}}}});
    EXPECT_FALSE(doc.date("DocumentDate"));
    EXPECT_EQ(doc.list("ExpImpFiles").value(0).value("FileType").toLongLong(), 0);
    EXPECT_TRUE(doc.list("Label").isEmpty());
    ContentRecord mixed = ContentRecord::make(1);
    // As with the export data, one element that is no map empties the list, and the good map
    // before it is not kept.
    mixed.fromDic(QVariantMap{{"ExpImpFiles", QVariantList{QVariantMap{}, QString("x")}}});
    EXPECT_TRUE(mixed.list("ExpImpFiles").isEmpty());
    ContentRecord card = ContentRecord::make(3);
    card.fromDic(QVariantMap{{"CountryNameMetaId", 81}});
    EXPECT_EQ(card.integer("CountryNameMetaId"), 81);
    // A mistyped value keeps what the record held before, 81 here, and does not set the field back
    // to its default.
    card.fromDic(QVariantMap{{"CountryNameMetaId", QString("82")}});
    EXPECT_EQ(card.integer("CountryNameMetaId"), 81);
}

TEST(ExportRecords, JsonFilesKeepSlashesBareAndReadOnlyObjects) {
    const QString dir = tempDir("json");
    EXPECT_TRUE(JSONHandler::writeDicToJSON(dir + "/a.json", {{"Path", "/a/b"}}));
    // Checks the raw text, because a reader would turn an escaped "\/" back into "/" and hide the
    // difference.
    EXPECT_TRUE(readFile(dir + "/a.json").contains("\"/a/b\""));
    EXPECT_EQ(JSONHandler::readDicInfoFromJSON(dir + "/a.json")->value("Path").toString(), "/a/b");
    // The writer does not create missing parent folders; it reports failure.
    EXPECT_FALSE(JSONHandler::writeDicToJSON(dir + "/missing/a.json", {{"A", 1}}));
    // The first two texts are valid JSON but have a list and a number at the top, where only an
    // object is accepted. The third does not parse.
    for (const QByteArray& text : {QByteArray("[1, 2]"), QByteArray("7"), QByteArray("{broken")}) {
        writeFile(dir + "/b.json", text);
        EXPECT_FALSE(JSONHandler::readDicInfoFromJSON(dir + "/b.json")) << text.constData();
    }
    EXPECT_FALSE(JSONHandler::getDateFromString("2024/03/05"));
    EXPECT_FALSE(JSONHandler::getDateFromString(""));
    // The fraction is cut, not rounded. Rounding 23:59:59.900 would carry the text over to the
    // next day.
    const QDateTime late(QDate(2024, 3, 5), QTime(23, 59, 59, 900), QTimeZone::utc());
    EXPECT_EQ(JSONHandler::getDateString(late), "2024/03/05 23:59:59");
    EXPECT_EQ(JSONHandler::getDateInt(late, "y"), 1);
}

TEST(ExportArchive, OneContentsEntriesComeInTheirOrderAndTheArchiveReadsBack) {
    const QString dir = tempDir("zipw");
    const QString id = "ABCDEF01-0000-0000-0000-000000000001";
    const QString raw = FileUtility::getRawManagedFolderPath(id);
    // The names are given in an order that differs from the expected one, so the sorting has to
    // come from the writer. No entry is expected for y.jpg nor for the sub-folder made below, and
    // ResultFiles/r.txt loses its folder in the archive.
    for (const char* n : {"1-1.raw", "b.plist", "a.plist", "x.dat", "y.jpg", "ResultFiles/r.txt"})
        writeFile(raw + "/" + n, n);
    QDir().mkpath(raw + "/ResultFiles/sub");
    writeFile(FileUtility::getThumbnailManagedFolderPath(id) + "/1.thumbnail.jpg", "thumb");
    writeFile(dir + "/ContentInfo.json", "{\"Title\": \"t\"}");
    writeFile(dir + "/Pages.pdf", QByteArray(50000, 'p'));
    const QString archive = dir + "/out.zip~";
    ASSERT_TRUE(ZipHandler::zipOpen(archive, false));
    // The record's entry is named after the content type, 5 giving UnclassifiedInfo.json, and not
    // after the source file ContentInfo.json. The empty path in the file list is passed over
    // without an error.
    EXPECT_EQ(ZipHandler::zipContentFiles(id, 5, dir + "/ContentInfo.json", "", {"", dir + "/Pages.pdf"}),
              ActErr_OK);
    // A zip archive gets its directory at the end when it is closed, so zipinfo can list the
    // entries only after this.
    ASSERT_TRUE(ZipHandler::zipClose());
    QStringList names = zipinfo(archive);
    // Strips the content's folder and the slash behind it, which leaves names relative to the
    // content.
    for (QString& n : names)
        n = n.mid(ZipHandler::contentFolderEntry(id).size() + 1);
    EXPECT_EQ(names, QStringList({"UnclassifiedInfo.json", "ContentFile/Pages.pdf",
                                  "ManageFile/1.thumbnail.jpg", "ManageFile/1-1.raw", "ManageFile/x.dat",
                                  "ManageFile/r.txt", "ManageFile/a.plist", "ManageFile/b.plist"}));

    // Appending after a close keeps the entries there and adds the next content behind them.
    ASSERT_TRUE(ZipHandler::zipOpen(archive, true));
    EXPECT_EQ(ZipHandler::zipContentFiles("ABCDEF01-0000-0000-0000-000000000002", 2,
                                          dir + "/ContentInfo.json", "", {}),
              ActErr_OK);
    ASSERT_TRUE(ZipHandler::zipClose());
    // Eight entries of the first content plus the record of the second, which has no files of its
    // own.
    EXPECT_EQ(zipinfo(archive).size(), 9);

    ASSERT_TRUE(ZipHandler::unzipOpen(archive));
    // The index counts contents, not entries: nine entries, two contents.
    EXPECT_EQ(ZipHandler::allContentFileOffSetInfo().size(), 2);
    const QString dest = dir + "/dest";
    QDir().mkpath(dest);
    const QString newID = "ABCDEF01-0000-0000-0000-0000000000AA";
    // Extracts under a new id. The file takes its name from the title and its extension from the
    // recorded name, so Pages.pdf becomes Report.pdf, and r.txt, stored flat, goes back into the
    // ResultFiles folder of the new id.
    const auto [code, paths] =
        ZipHandler::unzipContentFiles(id, newID, "Report", false, {"Pages.pdf"}, dest, false);
    EXPECT_EQ(code, ActErr_OK);
    ASSERT_EQ(paths.size(), 1);
    EXPECT_EQ(QFileInfo(paths[0]).fileName(), "Report.pdf");
    EXPECT_EQ(readFile(paths[0]), QByteArray(50000, 'p'));
    EXPECT_TRUE(QFileInfo::exists(FileUtility::getRawManagedFolderPath(newID) + "/ResultFiles/r.txt"));
    EXPECT_EQ(ZipHandler::unzipContentJSONFile(id, dir).first, ActErr_OK);
    ZipHandler::unzipClose();
}

TEST(ExportArchive, ArchivesFromOutsideNeverWriteOutsideTheirFolderAndFailTheirContent) {
    const QString dir = tempDir("zipr");
    const QString dest = dir + "/dest";
    QDir().mkpath(dest);
    const QString id = "OLD";
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QByteArray>> files;
        QStringList links;
        QStringList names; // the record's file names
        ActionErr expected;
    };
    const QString info = entry(id, "DocumentInfo.json");
    const std::vector<Case> cases{
        {"a listed file without its entry", {{info, "{}"}}, {}, {"a.pdf"}, ActErr_InfoError},
        {"an empty listed name",
         {{info, "{}"}, {entry(id, "ContentFile/a.pdf"), "a"}},
         {},
         {""},
         ActErr_InfoError},
        {"a symbolic link",
         {{info, "{}"}, {entry(id, "ContentFile/a.pdf"), "/etc/passwd"}},
         {entry(id, "ContentFile/a.pdf")},
         {"a.pdf"},
         ActErr_UNZIP_BadZipFile},
        {"more entries than names",
         {{info, "{}"}, {entry(id, "ContentFile/a.pdf"), "a"}, {entry(id, "ContentFile/b.pdf"), "b"}},
         {},
         {"a.pdf"},
         ActErr_InfoError},
    };
    // Besides the code, every case checks that no path is returned and that the destination stays
    // empty. Hidden files are listed too, so a leftover temporary file with a dot name would be
    // seen.
    for (const Case& c : cases) {
        const QString archive = craft(dir, c.files, c.links);
        ASSERT_TRUE(ZipHandler::unzipOpen(archive)) << c.what;
        const auto [code, paths] = ZipHandler::unzipContentFiles(id, "NEW", "T", false, c.names, dest, false);
        EXPECT_EQ(code, c.expected) << c.what;
        EXPECT_TRUE(paths.isEmpty()) << c.what;
        EXPECT_TRUE(QDir(dest).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) << c.what;
        ZipHandler::unzipClose();
    }
    // Names that climb out of their folder or are absolute are not indexed at all.
    const QString climbing = craft(dir, {{"QuvindraDazuExportContent/Mac/Contents/X/../../../../evil", "x"},
                                         {"/QuvindraDazuExportContent/Mac/Contents/Y/ContentFile/a", "y"}});
    ASSERT_TRUE(ZipHandler::unzipOpen(climbing));
    EXPECT_TRUE(ZipHandler::allContentFileOffSetInfo().isEmpty());
    ZipHandler::unzipClose();

    // A damaged entry fails its content with the bad-archive code, and nothing is left of it.
    QByteArray noise(20000, '\0');
    // Fixed pseudo-random bytes hardly compress, so the data of a.pdf fills nearly the whole
    // archive and its middle byte lies within that data. The unsigned arithmetic wraps by
    // definition, and the top byte is used because the low bits of such a generator repeat
    // quickly.
    uint32_t x = 12345;
    for (char& ch : noise) {
        x = x * 1103515245u + 12345u;
        ch = char(x >> 24);
    }
    const QString good = craft(dir, {{info, "{}"}, {entry(id, "ContentFile/a.pdf"), noise}});
    QByteArray bytes = readFile(good);
    // XOR with a nonzero value is sure to change the byte, so the entry's data no longer agrees
    // with its stored checksum.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
    writeFile(dir + "/damaged.zip", bytes);
    ASSERT_TRUE(ZipHandler::unzipOpen(dir + "/damaged.zip"));
    EXPECT_EQ(ZipHandler::unzipContentFiles(id, "NEW", "T", false, {"a.pdf"}, dest, false).first,
              ActErr_UNZIP_BadZipFile);
    EXPECT_TRUE(QDir(dest).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    ZipHandler::unzipClose();
    // An archive cut short cannot be opened.
    writeFile(dir + "/short.zip", readFile(good).left(100));
    EXPECT_FALSE(ZipHandler::unzipOpen(dir + "/short.zip"));
    ZipHandler::unzipClose();
}

namespace {

// A page list of the form: one entry under `listKey` naming files of another installation.
QByteArray pageList(const char* listKey, bool book) {
    // These two keys stand in both forms; the book form adds the model and the original image. The
    // second entry of the list has only a preview path that matches no file, and the settings path
    // stands outside the list, at the top level.
    QByteArray entries = "<key>Preview Image Path</key><string>/old/thumbnail/1.thumbnail.jpg</string>"
                         "<key>Result File Path</key><string>/old/raw/ResultFiles/r.jpg</string>";
    if (book)
        entries += "<key>Book Model Info</key><string>/old/raw/1.dat</string>"
                   "<key>Original Image Path</key><string>/old/raw/1-1.raw</string>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>" +
           QByteArray(listKey) + "</key><array><dict>" + entries +
           "</dict><dict><key>Preview Image Path</key><string>/old/second</string></dict></array>"
           "<key>Scanned Settings</key><string>/old/profile/QvhImgScanSettings.plist</string></dict></plist>";
}

// The page list as plistutil reads it, in XML.
QString plistText(const QString& path) {
    // plistutil accepts binary and XML lists alike, so the checks do not depend on the form in
    // which the list was written back.
    QProcess p;
    p.start("plistutil", {"-i", path, "-f", "xml"});
    p.waitForFinished();
    EXPECT_EQ(p.exitCode(), 0) << path.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(ExportArchive, ImportedPageListsPointAtTheNewContentsOwnFolders) {
    const QString dir = tempDir("zipplist");
    const QString dest = dir + "/dest";
    QDir().mkpath(dest);
    const QString id = "OLD";
    struct Case {
        const char* what;
        bool book;
        QByteArray firstList;
        ActionErr expected;
    };
    // The last case puts text that is no property list into 1.plist while 2.plist is good, so one
    // unreadable list is enough to fail the whole content.
    const std::vector<Case> cases{
        {"crop form", false, pageList("Cut Image Info", false), ActErr_OK},
        {"book form (book model files came along)", true, pageList("Book Image Info", true), ActErr_OK},
        {"a page list that is none", false, "not a property list", ActErr_InfoError},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<QString, QByteArray>> files{
            {entry(id, "DocumentInfo.json"), "{}"},
            {entry(id, "ContentFile/a.pdf"), "a"},
            {entry(id, "ManageFile/QvhImgScanSettings.plist"), "settings"},
            {entry(id, "ManageFile/1.thumbnail.jpg"), "thumb"},
            {entry(id, "ManageFile/1-1.raw"), "raw"},
            {entry(id, "ManageFile/r.jpg"), "result"},
            {entry(id, "ManageFile/1.plist"), c.firstList},
            {entry(id, "ManageFile/2.plist"),
             pageList(c.book ? "Book Image Info" : "Cut Image Info", c.book)}};
        // Index 5 is the place between 1-1.raw and r.jpg, so the model file comes before the
        // result file and the page lists, the order in which the writer puts them.
        if (c.book) files.insert(files.begin() + 5, {entry(id, "ManageFile/1.dat"), "model"});
        ASSERT_TRUE(ZipHandler::unzipOpen(craft(dir, files))) << c.what;
        const QString newID = "NEW";
        const auto [code, paths] =
            ZipHandler::unzipContentFiles(id, newID, "T", false, {"a.pdf"}, dest, false);
        ZipHandler::unzipClose();
        EXPECT_EQ(code, c.expected) << c.what;
        const QString raw = FileUtility::getRawManagedFolderPath(newID);
        if (c.expected != ActErr_OK) {
            EXPECT_TRUE(paths.isEmpty()) << c.what;
            EXPECT_TRUE(QDir(dest).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) << c.what;
            // The managed files were stored ahead of the page list in the archive, so this also
            // shows that a late failure leaves no raw folder behind.
            EXPECT_FALSE(QFileInfo::exists(raw)) << c.what;
            continue;
        }
        for (const char* list : {"/1.plist", "/2.plist"}) {
            const QString text = plistText(raw + list);
            EXPECT_TRUE(text.contains(FileUtility::getThumbnailManagedFolderPath(newID) + "/1.thumbnail.jpg"))
                << c.what << list;
            EXPECT_TRUE(text.contains(raw + "/ResultFiles/r.jpg")) << c.what;
            EXPECT_TRUE(
                text.contains(FileUtility::getProfileManagedFolderPath(newID) + "/QvhImgScanSettings.plist"))
                << c.what;
            // The model and original image paths are expected only in the book form; in the crop
            // form they must not appear.
            EXPECT_EQ(text.contains(raw + "/1.dat"), c.book) << c.what;
            EXPECT_EQ(text.contains(raw + "/1-1.raw"), c.book) << c.what;
            EXPECT_FALSE(text.contains("/old/")) << c.what; // the second entry goes with the old paths
        }
        // All cases use the same new id, title and destination. Without this clean-up the failing
        // last case would find the files of the one before it and its checks for empty folders
        // would fail.
        FileHandler::deleteManagedFileByContentID(newID);
        for (const QString& p : paths)
            QFile::remove(p);
    }
}
