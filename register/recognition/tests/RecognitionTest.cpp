// The recognition queue's own steps, without the server: the settings built for a content, the
// title-result text, the page-information message, the intake of a result and the batch of
// results of contents not from a scan.
#include "NotificationController.h"
#include "OCRControllerPro.h"
#include "OcrResultStore.h"

#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"
#include "register/files/FileUtility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

#include <gtest/gtest.h>

using namespace qv::reg;

namespace {

// makeTempDir hands back a std::string; the tests join paths as QString, so the conversion is done
// here once.
QString folder(const char* name) {
    return QString::fromStdString(qv::testing::makeTempDir(name));
}

// Creates the parent folders first, because QFile::open makes a file but no directories. A failed
// mkpath is not checked on its own: it shows as a failed open, and a short write also returns
// false.
bool writeText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Uses EXPECT rather than ASSERT because a fatal gtest assertion can stand only in a function
// returning void. After a failed write the failure is recorded and the path is still returned.
QString writeSettings(const QVariantMap& settings) {
    const QString path = folder("profile") + "/Profile.plist";
    EXPECT_TRUE(qv::plist::writePlist(path, settings, qv::plist::Format::Xml));
    return path;
}

// Each row writes one profile, builds the settings from a scan that points to it, and checks both
// what came from the profile and what the scan itself decided.
TEST(RecognitionSettings, ScanSettingsComeFromTheContentTypesGroup) {
    struct Case {
        const char* what;
        int64_t contentType, scanFormat;
        QVariantMap profile;
        QVariant resolution;              // invalid: no "Resolution" key
        int64_t language = 10, text = 10; // the scan's language; the text's language asked
    };
    // A complete saved password, so that the empty "PDF Password" expected for the JPEG row comes
    // from the scan format and not from missing profile data.
    const QVariantMap password{{"SavePassword", 1}, {"Password", "00"}};
    // The resolution is expected back exactly as the profile holds it: 300 as a number, "fine" as
    // text. In the "no group" row the profile has a resolution, but under the card group, which a
    // scan of type 1 must not pick up.
    const Case cases[] = {
        {"photo group", 4, 1, {{"Photo Settings", QVariantMap{{"Resolution", 300}}}}, 0},
        {"type 7 reads the document group",
         7,
         1,
         {{"Document Settings", QVariantMap{{"Resolution", "fine"}}}},
         "fine"},
        {"no group", 1, 1, {{"Card Settings", QVariantMap{{"Resolution", 300}}}}, QVariant()},
        {"JPEG scans never carry a password", 1, 2, {{"Document Settings", password}}, QVariant()},
        // The text is asked in the language the scan read its text layer in.
        {"the profile's text language",
         1,
         1,
         {{"Document Settings", QVariantMap{{"Searchable OCR Lang", 99}}}},
         QVariant(),
         10,
         99},
        {"no recognition stays none",
         1,
         1,
         {{"Document Settings", QVariantMap{{"Searchable OCR Lang", 99}}}},
         QVariant(),
         9999,
         9999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActionInfo_SCAN scan;
        scan._contentType = c.contentType;
        scan._scanFormat = c.scanFormat;
        scan._ocrLanguage = c.language;
        scan._profileSetting = writeSettings(c.profile);
        const std::optional<QVariantMap> s = OCRControllerPro::createOCRSettingByScanInfo(scan);
        // A profile without the matching group still has to give settings; only the "Resolution"
        // key is then missing. ASSERT leaves the test here, before the empty optional would be
        // dereferenced below.
        ASSERT_TRUE(s);
        EXPECT_EQ(s->value("OCR Mode").toLongLong(), c.contentType);
        EXPECT_EQ(s->value("OCR Lang").toLongLong(), c.language);
        // The two languages can differ: with scan language 10 and 99 in the profile, "OCR Lang"
        // stays 10 and "Searchable OCR Lang" becomes 99. With scan language 9999 the profile's 99
        // is passed over and both are 9999.
        EXPECT_EQ(s->value("Searchable OCR Lang").toLongLong(), c.text);
        EXPECT_EQ(s->value("OCRTYPE").toLongLong(), 0);
        EXPECT_EQ(s->value("PDF Password").toString(), "");
        EXPECT_EQ(s->value("Title Ressult"), false);
        // Presence is checked apart from the value, because QVariantMap::value gives an invalid
        // QVariant for a missing key and would hide the difference between an absent and an empty
        // entry.
        EXPECT_EQ(s->contains("Resolution"), c.resolution.isValid());
        if (c.resolution.isValid()) {
            EXPECT_EQ(s->value("Resolution"), c.resolution);
        }
    }
    // No profile path is set, so there is nothing to read the groups from and no settings come
    // back. This differs from a readable profile that merely lacks the group.
    ActionInfo_SCAN noProfile;
    EXPECT_FALSE(OCRControllerPro::createOCRSettingByScanInfo(noProfile));
    // The older manager's scans read no profile and carry no password.
    noProfile._contentType = 3;
    // The test never creates this file. Naming a title file is enough for "Title Ressult" to be
    // expected as true, whereas the scans above, which name none, expect false.
    noProfile._titleFilePath = QStringLiteral("/title.tsv");
    const QVariantMap manager = OCRControllerPro::createOCRSettingByManagerScanInfo(noProfile);
    EXPECT_EQ(manager.value("OCR Mode").toLongLong(), 3);
    EXPECT_EQ(manager.value("Resolution").toLongLong(), 0);
    EXPECT_EQ(manager.value("Title Ressult"), true);
    // Tests for the key itself, since value().toString() would give an empty text for a missing
    // key as well.
    EXPECT_FALSE(manager.contains("PDF Password"));
}

TEST(RecognitionSettings, StoredContentsAndTheSettingsFile) {
    // "SavePassword" is on but the group has no "Password", so the password must come out empty
    // rather than make the call fail.
    const QString path =
        writeSettings({{"Document Settings",
                        QVariantMap{{"File Format", 2}, {"SavePassword", 1}, {"Searchable OCR Lang", 4}}}});
    const QVariantMap s = OCRControllerPro::createOCRSettingWithType(QVContentType::Doc, path, "C1");
    EXPECT_EQ(s.value("PDF Password").toString(), "");
    EXPECT_EQ(s.value("Searchable OCR Lang").toLongLong(), 4);
    // No scan is passed in here, so no scan language exists: 99 is expected for "OCR Lang"
    // although the profile's text language is 4. "OCRTYPE" is 1 for this path and 0 for the scan
    // settings.
    EXPECT_EQ(s.value("OCR Lang").toLongLong(), 99);
    EXPECT_EQ(s.value("OCRTYPE").toLongLong(), 1);

    // Both rounds use the same settings and the same invoice flag. "DocTypeStatus" may appear for
    // the receipt alone, so the flag by itself must not put it into a document's file.
    for (QVContentType type : {QVContentType::Doc, QVContentType::recepit}) {
        OCRInfo info;
        info._contentType = type;
        info._ocrSource = OCRSource::FromScan;
        info._isInvoice = 1;
        info._setting = s;
        EXPECT_FALSE(OCRControllerPro::createOCRSettingFile(info)); // no working folder
        info._workingPath = folder("job");
        const std::optional<QString> file = OCRControllerPro::createOCRSettingFile(info);
        ASSERT_TRUE(file);
        EXPECT_EQ(*file, *info._workingPath + "/QvhImgOCRSettings.plist");
        // Reads the file back from disk, so the check covers what was really written and not just
        // the map in memory.
        const QVariantMap written = qv::plist::readPlist(*file).toMap();
        EXPECT_EQ(written.value("OCRSource").toLongLong(), 1);
        EXPECT_EQ(written.contains("DocTypeStatus"), type == QVContentType::recepit);
    }
}

// The modes are worked out apart from the need: a caller can see which modes the profile chose
// even when no cloud recognition is to run.
TEST(RecognitionSettings, CloudNeedAndStoredCloudState) {
    struct Case {
        const char* what;
        QVariantMap group;
        int64_t useAI;
        bool need;
        int64_t titleMode, textMode;
    };
    // In these rows the need is true when AI is on and at least one mode is not 0. An empty group
    // gives title mode 1 and text mode 0, hence a need. "TextOCRMethod" 1 counts as 0 when
    // "Searchable" is false, and with title mode 0 nothing is left to ask for.
    const Case cases[] = {
        {"AI off still gives the modes",
         {{"Get Title", 2}, {"Searchable", true}, {"TextOCRMethod", 1}},
         0,
         false,
         2,
         1},
        {"not searchable: no text mode",
         {{"Get Title", 0}, {"Searchable", false}, {"TextOCRMethod", 1}},
         1,
         false,
         0,
         0},
        {"no title mode counts as 1", {}, 1, true, 1, 0},
        {"text mode alone", {{"Get Title", 0}, {"Searchable", true}, {"TextOCRMethod", 2}}, 1, true, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // int64_t is long on 64-bit Linux while qint64 is long long. QVariant has a constructor
        // for the latter, and a plain long would be ambiguous between its number constructors.
        const auto n = OCRControllerPro::isNeedAIOCR(
            1, QVariantMap{{"UseAISettings", qint64(c.useAI)}, {"Document Settings", c.group}});
        EXPECT_EQ(n.need, c.need);
        EXPECT_EQ(n.titleMode, c.titleMode);
        EXPECT_EQ(n.textMode, c.textMode);
    }
    EXPECT_FALSE(OCRControllerPro::isNeedAIOCR(std::nullopt, QVariantMap{}).need);
    // The stored state is a set of bits read in combination: 0x8 alone gives OnlyTitle, but
    // together with 0x4 it gives OnlyTitleBefore. The bits must therefore not be tested one at a
    // time.
    EXPECT_EQ(OCRControllerPro::getContentAIStatusByDB(0x4 | 0x2), AIType::SearchPDF);
    EXPECT_EQ(OCRControllerPro::getContentAIStatusByDB(0x4 | 0x8), AIType::OnlyTitleBefore);
    EXPECT_EQ(OCRControllerPro::getContentAIStatusByDB(0x8), AIType::OnlyTitle);
    EXPECT_EQ(OCRControllerPro::getContentAIStatusByDB(0), AIType::NONE);
}

// Builds one line of 15 tab-separated fields: three numbers, the title as the fourth, year, month
// and day as fifth to seventh, then eight more. The chained arg calls also replace markers in text
// already inserted, so a title must not contain something like "%2".
QString candidate(const QString& title, int y, int m, int d) {
    return QStringLiteral("1\t90\t80\t%1\t%2\t%3\t%4\t1\t2\t3\t4\t5\t6\t7\t8")
        .arg(title)
        .arg(y)
        .arg(m)
        .arg(d);
}

TEST(RecognitionResults, TitleResultText) {
    // The first line describes the page and has six fields, not the 15 of a candidate. Every text
    // parsed below starts with it.
    const QString header = "0\t1\t10\t1654\t2339\t200";
    auto parse = [&](const QStringList& lines) {
        return TitleResultStruct::initWithString(lines.join('\n'));
    };

    // The empty line takes no index, so the three candidates are 0, 1 and 2. "Memo" keeps index 1
    // although its date does not exist: a bad date costs a candidate its date, not its place.
    auto three = parse({header, candidate("Invoice/May", 2023, 12, 31), "", candidate("Memo", 2023, 2, 30),
                        candidate(":Notes", 1899, 1, 1)});
    ASSERT_TRUE(three);
    EXPECT_EQ(three->titleTextWithIndex(0), "InvoiceMay"); // no "/" or ":" in file names
    EXPECT_EQ(three->titleTextWithIndex(2), "Notes");
    EXPECT_FALSE(three->titleTextWithIndex(3));
    EXPECT_EQ(three->_documentDate(), QDate(2023, 12, 31).startOfDay());
    // 30 February is no calendar day. 1 January 1899, tested next, is a real one and is refused
    // for its age, so a validity check on the date alone would not be enough.
    EXPECT_FALSE(parse({header, candidate("Memo", 2023, 2, 30)})->_documentDate());
    EXPECT_FALSE(parse({header, candidate("Old", 1899, 1, 1)})->_documentDate());

    QString short14 = candidate("Short", 2024, 1, 1);
    short14.chop(2); // 14 fields
    // One field short, the line is skipped rather than failing the text: the result exists, but
    // reports no success and has no title.
    const auto skipped = parse({header, short14});
    ASSERT_TRUE(skipped);
    EXPECT_FALSE(skipped->_success);
    EXPECT_FALSE(skipped->_title());

    // The header and eleven candidates make twelve lines. Too many lines refuse the whole text,
    // unlike a malformed line, which is passed over.
    QStringList twelve{header};
    for (int i = 0; i < 11; ++i)
        twelve << candidate("T", 2024, 1, 1);
    EXPECT_FALSE(parse(twelve));
}

// The message carries paths, not image data: the pages are copied to the working folder and named
// there, and the settings path and the listing of earlier results travel in the same archive.
TEST(RecognitionResults, ThePageMessageNamesEveryPageWithTheEarlierResultFiles) {
    OCRInfo info;
    info._contentID = "AB12CD";
    info._workingPath = folder("job");
    // The pages start outside the working folder, so that the paths in the message show whether
    // they name the copies or the originals.
    const QString source = folder("pages");
    for (int i = 1; i <= 3; ++i) {
        info._fileList << QStringLiteral("%1/page%2.jpg").arg(source).arg(i);
        ASSERT_TRUE(writeText(info._fileList.last(), "jpeg"));
    }
    info._fileList << source + "/unreadable.jpg"; // never there: its copy is named all the same
    // The earlier results are found through the content's ID alone; nothing in the entry points to
    // this folder.
    const QString results = FileUtility::getOcrResultInfoManagedFolderPath("AB12CD") + "/ResultFiles";
    ASSERT_TRUE(writeText(results + "/notes.txt", "x"));
    ASSERT_TRUE(writeText(results + "/1/LayoutRetFile.tsv", "x"));

    const QVariantMap message = OCRControllerPro::ocrPageInfo(info, QStringLiteral("/settings.plist"));
    EXPECT_EQ(message.value("EventID"), "smap");
    // The page data is an archive inside the message, and the second argument names the class
    // expected at its root.
    const auto archive = qv::plist::unarchiveRecord(message.value("smpo").toByteArray(), {"NSDictionary"});
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->value("SETTINGSPATH"), "/settings.plist");
    const QVariantList pages = archive->value("IMAGEINFOS").toList();
    ASSERT_EQ(pages.size(), 4);
    // The folder's entries become keys. The plain file "notes.txt" gives an empty map, while the
    // folder "1" gives its layout file's full path under LAYOUTRES.
    const QVariantMap earlier{{"notes.txt", QVariantMap()},
                              {"1", QVariantMap{{"LAYOUTRES", results + "/1/LayoutRetFile.tsv"}}}};
    for (int i = 0; i < 4; ++i) {
        const QVariantMap page = pages[i].toMap();
        EXPECT_EQ(page.value("IMAGEPATH"),
                  *info._workingPath + "/" + QFileInfo(info._fileList[i]).fileName());
        // The same listing goes with each of the four pages; it is not split by page number,
        // although a folder is named "1".
        EXPECT_EQ(page.value("OCRINFO").toMap(), earlier);
    }
    EXPECT_TRUE(QFileInfo::exists(*info._workingPath + "/page3.jpg"));
    EXPECT_FALSE(QFileInfo::exists(*info._workingPath + "/unreadable.jpg"));

    // A content with no pages, no earlier results and no settings file still has to give a
    // readable archive. The settings key is left out instead of being sent empty.
    OCRInfo never;
    never._contentID = "NEVER1";
    never._workingPath = folder("job");
    const auto empty = qv::plist::unarchiveRecord(
        OCRControllerPro::ocrPageInfo(never, std::nullopt).value("smpo").toByteArray(), {"NSDictionary"});
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->contains("SETTINGSPATH"));
}

// Packs a map into the archive form that extractTheOCRResultData unpacks, so that the tests can
// write a reply as plain keys and values.
QByteArray reply(const QVariantMap& m) {
    return qv::plist::archiveRecord("NSDictionary", m);
}

// A reply carries only file paths; the text and title are read from those files. What is required
// depends on the content type, and a missing required file gives no result at all.
TEST(RecognitionResults, IntakeOfAResult) {
    const QString job = folder("job");
    const QString text = job + "/Text.txt", title = job + "/Title.tsv";
    ASSERT_TRUE(writeText(text, "Harbour warehouse\nMarmalade jars\n"));
    ASSERT_TRUE(
        writeText(title, ("0\t1\t10\t1654\t2339\t200\n" + candidate("Harbour", 2024, 5, 5)).toUtf8()));

    OCRInfo doc;
    doc._contentID = "DOC001";
    doc._setting = QVariantMap{{"Title Ressult", false}};
    // The title file is readable here, but a document without its text file has no result. Bytes
    // that are no archive end the same way, without an exception.
    EXPECT_FALSE(OCRControllerPro::extractTheOCRResultData(doc, reply({{"TITLEFILE", title}})));
    EXPECT_FALSE(OCRControllerPro::extractTheOCRResultData(doc, "not an archive"));

    auto result =
        OCRControllerPro::extractTheOCRResultData(doc, reply({{"TEXTFILE", text}, {"TITLEFILE", title}}));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->_textString, "Harbour warehouse\nMarmalade jars\n");
    // "Harbour" is the fourth field of the candidate line, and its 2024, 5, 5 become the start of
    // that day in local time.
    EXPECT_EQ(result->_titleString1, "Harbour");
    EXPECT_EQ(result->_documentDate, QDate(2024, 5, 5).startOfDay());
    // A searchable PDF missing from the reply gives an empty path, whereas a title that was not
    // read is left unset, as checked further down.
    EXPECT_EQ(result->_searchablePDFFilePath, "");
    EXPECT_EQ(result->_contentType, 1);
    EXPECT_EQ(result->_isNeedAI, 0);

    // A title already extracted: only the text file is read.
    doc._setting = QVariantMap{{"Title Ressult", true}};
    doc._isNeedAIOCRAfterReg = true;
    // S.pdf does not exist. Its path is handed on as it stands, so this step must not depend on
    // the file being there.
    result = OCRControllerPro::extractTheOCRResultData(
        doc, reply({{"TEXTFILE", text}, {"TITLEFILE", title}, {"SEARCHABLEPDFFILE", job + "/S.pdf"}}));
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->_titleString1);
    EXPECT_EQ(result->_searchablePDFFilePath, job + "/S.pdf");
    EXPECT_EQ(result->_isNeedAI, 1);

    // A receipt without its metadata file has no result; its earlier result files go all the same.
    OCRInfo receipt;
    receipt._contentID = "REC001";
    receipt._contentType = QVContentType::recepit;
    const QString results = FileUtility::getOcrResultInfoManagedFolderPath("REC001") + "/ResultFiles";
    // Puts a result file in place first; without it the check that the folder is gone would hold
    // even if nothing had been removed.
    ASSERT_TRUE(writeText(results + "/1/OcrRetFile.tsv", "x"));
    EXPECT_FALSE(OCRControllerPro::extractTheOCRResultData(receipt, reply({{"TEXTFILE", text}})));
    EXPECT_FALSE(QFileInfo::exists(results));

    // A type change reads the earlier files the same way; a document's title file is always read.
    const auto changed =
        OCRControllerPro::extractTheOCRResultForTypeChange(QVContentType::Doc, text, title, {});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->_titleString1, "Harbour");
    // The title file alone is not enough here either. The card in the next line has its text but
    // no last argument, and is refused like the receipt above.
    EXPECT_FALSE(OCRControllerPro::extractTheOCRResultForTypeChange(QVContentType::Doc, {}, title, {}));
    EXPECT_FALSE(OCRControllerPro::extractTheOCRResultForTypeChange(QVContentType::Card, text, {}, {}));

    // A photo gives no result even with a readable text file: the content type decides before the
    // text counts.
    OCRInfo photo;
    photo._contentType = QVContentType::Photo;
    EXPECT_FALSE(OCRControllerPro::extractTheOCRResultData(photo, reply({{"TEXTFILE", text}})));
}

// The server's reply names its files; one named outside the job's folders fails the content.
TEST(RecognitionResults, ResultFilesOutsideTheJobsFoldersAreRefused) {
    OCRInfo info;
    info._contentID = "DOC002";
    // Together with the content's managed result folder below, this is one of the two places a
    // reply may name files in.
    info._workingPath = folder("OCRProc");
    const QString results = FileUtility::getOcrResultInfoManagedFolderPath("DOC002");
    const QString outside = folder("elsewhere") + "/Secret.pdf";
    ASSERT_TRUE(writeText(*info._workingPath + "/Text.txt", "text"));
    ASSERT_TRUE(writeText(results + "/ResultFiles/1/Meta.tsv", "x"));
    ASSERT_TRUE(writeText(outside, "%PDF-1.7"));
    // The link's own path lies inside the working folder and its target outside, so comparing the
    // path as text would accept it; the link has to be resolved.
    ASSERT_TRUE(QFile::link(outside, *info._workingPath + "/Link.pdf"));
    // "beside the folder" shares the folder's leading characters, so a comparison must end at a
    // path separator. "not there yet" must pass, although QFileInfo::canonicalFilePath is empty
    // for a missing file. "one of two" shows that a single outside file refuses the whole reply.
    const struct {
        const char* what;
        QVariantMap reply;
        bool accepted;
    } cases[] = {
        {"none", {}, true},
        {"working folder", {{"TEXTFILE", *info._workingPath + "/Text.txt"}}, true},
        {"result folder", {{"METAFILE", results + "/ResultFiles/1/Meta.tsv"}}, true},
        {"not there yet", {{"OCRFILE", *info._workingPath + "/OcrRet.tsv"}}, true},
        {"elsewhere", {{"SEARCHABLEPDFFILE", outside}}, false},
        {"up and out", {{"TEXTFILE", *info._workingPath + "/../elsewhere/Secret.pdf"}}, false},
        {"through a link", {{"SEARCHABLEPDFFILE", *info._workingPath + "/Link.pdf"}}, false},
        {"beside the folder", {{"TEXTFILE", *info._workingPath + "-other/Text.txt"}}, false},
        {"one of two", {{"TEXTFILE", *info._workingPath + "/Text.txt"}, {"TITLEFILE", outside}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OCRControllerPro::resultFilesInPlace(info, c.reply), c.accepted) << c.what;
}

// An entry handed through an executor's report comes back whole.
TEST(RecognitionResults, AnEntryInTheTaskFormComesBackWhole) {
    OCRInfo e;
    e._contentID = "REC003";
    e._sessionID = "S";
    e._contentType = QVContentType::recepit;
    e._isInvoice = 1;
    e._ocrSource = OCRSource::FromImport;
    e._setting = QVariantMap{{"OCR Lang", 1001}};
    e._isDataSync = true;
    e._isNewContent = true;
    e._titletype = 2;
    e._aiPageConsume = 0;
    e._fileList = {"/a.pdf"};
    const auto back = OCRInfo::fromTaskEntry(e.toTaskEntry());
    ASSERT_TRUE(back);
    // Comparing the two task forms would not notice a field that toTaskEntry leaves out, because
    // it would be missing on both sides. Some fields are therefore also compared directly, among
    // them the 0 that could be taken for unset.
    EXPECT_EQ(back->toTaskEntry(), e.toTaskEntry());
    EXPECT_EQ(back->_contentType, QVContentType::recepit);
    EXPECT_EQ(back->_ocrSource, OCRSource::FromImport);
    EXPECT_EQ(back->_aiPageConsume, 0);
    EXPECT_FALSE(OCRInfo::fromTaskEntry(OCRInfo().toTaskEntry())); // no content id
}

TEST(RecognitionResults, TheBatchSendsDictionariesOnceAndEmpties) {
    // Collects what goes out in place of real delivery. The batch and the sender are shared state
    // reached through static calls, so the test has to leave both empty.
    std::vector<QVariantMap> sent;
    NotificationController::setSender([&](const QString&, const QVariantMap& m) { sent.push_back(m); });
    OCRControllerPro::sendBatchResultInfo(); // empty: nothing goes out
    OCRControllerPro::putInBatch("A", QVariantMap{{"n", 1}});
    OCRControllerPro::putInBatch("A", QVariantMap{{"n", 2}}); // the later one replaces it
    OCRControllerPro::putInBatch("B", QVariantMap{{"n", 3}});
    OCRControllerPro::putInBatch("B", std::nullopt); // a content without information leaves
    // "A" was put in twice and counts once; "B" was added and then taken out, which leaves one
    // entry.
    EXPECT_EQ(OCRControllerPro::batchCount(), 1u);
    OCRControllerPro::sendBatchResultInfo();
    // Messages have to be flushed before they are counted; without this the vector might still be
    // empty.
    NotificationController::flush();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value("ISARRAY"), true);
    EXPECT_EQ(sent[0].value("OCR_Finished"), 1);
    // The later value 2 is what remains of "A", sent as a one-element list, which is why ISARRAY
    // is true.
    EXPECT_EQ(sent[0].value("INFO").toList(), (QVariantList{QVariantMap{{"n", 2}}}));
    EXPECT_EQ(OCRControllerPro::batchCount(), 0u);
    // The sender holds a reference to this test's local vector and must be removed before the
    // vector goes, or a later message would write to a dead object.
    NotificationController::setSender({});
}

// The list replaces an older entry of a content, counts what it holds and drops a session's
// entries; its progress goes to the home application and its end closes the run.
TEST(RecognitionQueue, TheListReplacesOlderEntriesAndDropsASessionsEntries) {
    std::vector<QVariantMap> progress;
    // Filters by action so that other notifications of the queue do not disturb the exact sequence
    // compared below.
    NotificationController::setSender([&](const QString&, const QVariantMap& m) {
        if (m.value("ACTION") == "ACTION_FILE_DROWOUT_DEAL") progress.push_back(m);
    });
    auto entry = [](const char* id, const char* session, QVContentType type, OCRSource source) {
        auto e = std::make_shared<OCRInfo>();
        e->_contentID = QString::fromLatin1(id);
        e->_sessionID = QString::fromLatin1(session);
        e->_contentType = type;
        e->_ocrSource = source;
        return e;
    };
    // This queue is one object for the whole process, also used by the next test, so entries left
    // here would change the progress seen there.
    OCRControllerPro& queue = OCRControllerPro::shared();
    queue.appendOCRInfoToOCRList({entry("A1", "S1", QVContentType::Doc, OCRSource::FromScan),
                                  entry("B1", "S2", QVContentType::recepit, OCRSource::FromImport)});
    // The same content ID with another session: the new entry takes the old one's place and goes
    // behind "B1". The total stays 2 instead of growing to 3, and "A1" now belongs to S2, so
    // cancelling S2 removes both.
    queue.appendOCRInfoToOCRList({entry("A1", "S2", QVContentType::Doc, OCRSource::FromImport)});
    queue.ocrShouldCanceled(QStringLiteral("S2"));
    queue.flush();
    queue.flush(); // the run's end follows the removal
    NotificationController::flush();
    std::vector<std::array<qint64, 3>> seen; // state, finished, total
    for (const QVariantMap& m : progress) {
        // value(0) gives an invalid QVariant for an empty list, so a message without counts reads
        // as 0 of 0 instead of failing.
        const QVariantMap counts = m.value("INFO").toList().value(0).toMap();
        seen.push_back({m.value("DROWOUT_STATE_TYPE").toLongLong(),
                        counts.value("COMPLETE_COUNT").toLongLong(),
                        counts.value("TOTAL_COUNT").toLongLong()});
    }
    const std::vector<std::array<qint64, 3>> expected{
        {1, 0, 2}, // the document first
        {3, 0, 2}, // its older entry replaced: the receipt is first, the totals stay balanced
        {0, 0, 0}, // both of session S2 dropped: the run ends
    };
    // Compares the whole sequence, so an extra or repeated progress message fails the test just as
    // a wrong count does.
    EXPECT_EQ(seen, expected);
    // The progress file must not outlive the run.
    EXPECT_FALSE(QFileInfo::exists(OCRControllerPro::getOCRProgressPlistPath()));
    NotificationController::setSender({});
}

} // namespace

// The progress names the kind of the content at the head: a document, a card, a receipt, then the
// run's end.
TEST(RecognitionQueue, TheProgressPassesThroughTheStateOfEachKind) {
    std::vector<qint64> states;
    NotificationController::setSender([&](const QString&, const QVariantMap& m) {
        if (m.value("ACTION") == "ACTION_FILE_DROWOUT_DEAL")
            states.push_back(m.value("DROWOUT_STATE_TYPE").toLongLong());
    });
    auto entry = [](const char* id, const char* session, QVContentType type) {
        auto e = std::make_shared<OCRInfo>();
        e->_contentID = QString::fromLatin1(id);
        e->_sessionID = QString::fromLatin1(session);
        e->_contentType = type;
        e->_ocrSource = OCRSource::FromImport;
        return e;
    };
    OCRControllerPro& queue = OCRControllerPro::shared();
    // Each content has its own session, so cancelling one session removes exactly the entry at the
    // head and brings the next kind forward.
    queue.appendOCRInfoToOCRList({entry("D", "S1", QVContentType::Doc), entry("C", "S2", QVContentType::Card),
                                  entry("R", "S3", QVContentType::recepit)});
    // Starting with state 1 for "D", cancelling S1 brings up the card with 2, S2 the receipt with
    // 3, and S3 empties the list, which gives 0. The queue is flushed twice per round so that one
    // step's messages are out before the next removal.
    for (const char* session : {"S1", "S2", "S3"}) {
        queue.ocrShouldCanceled(QString::fromLatin1(session));
        queue.flush();
        queue.flush();
    }
    NotificationController::flush();
    EXPECT_EQ(states, (std::vector<qint64>{1, 2, 3, 0}));
    NotificationController::setSender({});
}
