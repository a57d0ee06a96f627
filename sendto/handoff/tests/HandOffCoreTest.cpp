// The hand-off helper's files, utilities, records, archive and buttons, as tables over small
// fixtures in the test's own home. Archives are checked with unzip, settings files with plistutil.
#include "sendto/handoff/HandOffArchive.h"
#include "sendto/handoff/HandOffFiles.h"
#include "sendto/handoff/HandOffRecords.h"
#include "sendto/handoff/HandOffTypes.h"
#include "sendto/handoff/QVColorButton.h"
#include "sendto/handoff/QVHandOffAppUtil.h"

#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace qv::sendto::handoff;

namespace {

QString tempDir(const char* prefix) {
    return QString::fromStdString(qv::testing::makeTempDir(prefix));
}

// The fatal assertion leaves this helper, not the test that called it, so a failed open is
// reported and the test runs on. WriteOnly truncates, which lets a test replace an existing list
// or settings file with garbage. The QFile goes out of scope on return, so the bytes are on disk
// before the code under test reads them.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Standard error is merged into the returned text, so a check on the text also sees the program's
// complaints. A program that can't start or takes more than 60 seconds fails the test without
// ending it; the exit code is handed out only when the caller passes a place for it.
QString run(const QString& program, const QStringList& args, int* status = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    if (status) *status = p.exitCode();
    return QString::fromUtf8(p.readAll());
}

// An export-result list in its own hand-over folder naming the given files (created there with
// some bytes unless listed as missing), one content per file.
struct ExportList {
    // The names become entries in their given order. An absolute name goes into the list as it
    // stands and is not created here, which is how a test lists a file outside the hand-over
    // folder; a name in `missing` is listed but gets no file.
    explicit ExportList(const QStringList& names, const QStringList& missing = {}) {
        folder = tempDir("handover");
        QVariantList data;
        for (const QString& n : names) {
            const QString path = n.startsWith(u'/') ? n : folder + u'/' + n;
            if (!missing.contains(n) && !n.startsWith(u'/')) writeBytes(path, "content of " + n.toUtf8());
            data << QVariantMap{{"DocType", 1},
                                {"DisplayName", QFileInfo(n).completeBaseName()},
                                {"FileCount", 1},
                                {"FileDataArray", QVariantList{QVariantMap{{"FilePath", path}}}}};
        }
        // The count written covers the missing and the outside files too, so it agrees with the
        // number of entries. The check is an EXPECT because gtest's fatal assertions return from
        // the function, which a constructor doesn't allow.
        plist = folder + "/ExportResult.plist";
        EXPECT_TRUE(qv::plist::writePlist(
            plist,
            QVariantMap{
                {"CONTENTS", QVariantMap{{"ContentsCount", int(names.size())}, {"ContentsData", data}}},
                {"INFO", QVariantMap{{"ProfileID", "P-1"}}}},
            qv::plist::Format::Xml));
    }
    QString path(const QString& name) const { return folder + u'/' + name; }
    QString folder, plist;
};

// The intake leaves its results in globals and in numbered folders on disk. The fixture resets
// both, so that a test's outcome doesn't depend on which tests ran before it.
class HandOffCore : public ::testing::Test {
protected:
    // The application name is set first because the temporary folder's path is derived from it.
    // Removing that folder makes run numbers start at 000 again, and emptying the two lists keeps
    // originals of an earlier intake from counting as this test's.
    void SetUp() override {
        g_dragAppName = QStringLiteral("OneNote");
        g_oldResourceArr.clear();
        g_acceptedOriginals.clear();
        QDir(getTempFolderPath(g_dragAppName)).removeRecursively();
    }
};

} // namespace

// Ties each program name to its application name, its two preference files and its numeric code.
// The names don't follow one pattern: HandOffTeams uses the application name "Microsoft Teams",
// whose settings file drops the space while its state file keeps it.
TEST_F(HandOffCore, FileNamesOfTheFiveTargets) {
    // The prefix stops before the application's part of the name, so joining it to
    // "OneNoteSetting.plist" gives "jp.co.quelt.HandOffOneNoteSetting.plist" in the preferences
    // folder.
    const QString prefs = getPrefsPath() + "/jp.co.quelt.HandOff";
    struct Case {
        const char* program;
        const char* settings;
        const char* state;
        int code;
    } cases[] = {
        {"HandOffOneNote", "OneNoteSetting.plist", "OneNote.plist", 410},
        {"HandOffTeams", "MicrosoftTeamsSetting.plist", "Microsoft Teams.plist", 407},
        {"HandOffSharePointOnline", "SharePointOnlineSetting.plist", "SharePoint Online.plist", 411},
        {"HandOffNotion", "NotionSetting.plist", "Notion.plist", 412},
        {"HandOffApp", "AppSetting.plist", "App.plist", 409},
    };
    for (const Case& c : cases) {
        const HandOffIdentity* id = identityForProgram(QLatin1String(c.program));
        // A fatal check, since the following lines dereference the identity.
        ASSERT_TRUE(id) << c.program;
        const QString name = QLatin1String(id->appName);
        EXPECT_EQ(getAppSettingPathWithAppName(name), prefs + QLatin1String(c.settings)) << c.program;
        EXPECT_EQ(getDragSettingFileName(name), prefs + QLatin1String(c.state)) << c.program;
        EXPECT_EQ(int(id->bundle), c.code) << c.program;
        EXPECT_EQ(bundleIdentifierOf(*id), QStringLiteral("jp.co.quelt.") + QLatin1String(c.program));
        EXPECT_TRUE(getTempFolderPath(name).endsWith(QStringLiteral("/TemporaryItems/QueltHandOff") + name));
        EXPECT_FALSE(titleOf(*id).isEmpty());
    }
    EXPECT_EQ(titleOf(*identityForProgram("HandOffTeams")), QStringLiteral("Drag to Microsoft Teams"));
    // A name outside the five yields an empty path rather than a file name built from it.
    EXPECT_TRUE(getAppSettingPathWithAppName("Slack").isEmpty());
    // The valid codes are 407 and 409 to 412. These three are the neighbours on both sides and the
    // gap at 408, so a conversion that merely tested a range would fail here.
    for (int raw : {406, 408, 413})
        EXPECT_FALSE(handOffAppBundleFromRaw(raw)) << raw;
    EXPECT_EQ(handOffAppBundleFromRaw(409), HandOffAppBundle::anyApplication);
    EXPECT_FALSE(dragFilesTypeFromRaw(8));
    EXPECT_EQ(dragFilesTypeFromRaw(4), QVDragFilesType::QVDrag_Zip);
}

// The run number is the lowest one whose name is not taken in the temporary folder, and the intake
// picks it. The cases show that what counts is the name being in use, not whether a folder holds
// it.
TEST_F(HandOffCore, RunFoldersTakeTheFirstFreeNumber) {
    const QString root = getTempFolderPath(g_dragAppName);
    struct Case {
        const char* name;
        QStringList folders, files;
        const char* expected;
    } cases[] = {
        {"empty root", {}, {}, "000"},
        {"000 and 001 present", {"000", "001"}, {}, "002"},
        {"a plain file 000", {}, {"000"}, "001"},
    };
    for (const Case& c : cases) {
        // The root is rebuilt for each case, because the intake of the case before has left its
        // own numbered folder there.
        QDir(root).removeRecursively();
        QDir().mkpath(root);
        for (const QString& f : c.folders)
            QDir(root).mkdir(f);
        // A plain file called 000 blocks that name just as a folder does, so the expected run
        // folder is 001.
        for (const QString& f : c.files)
            writeBytes(root + u'/' + f, "x");
        const ExportList list({"a.pdf"});
        // Called for its side effects: it chooses and creates the run folder and sets the path
        // globals checked below. The returned copies don't matter here.
        getPlistInfo(list.plist);
        EXPECT_EQ(g_dragTempPath, root + u'/' + QLatin1String(c.expected)) << c.name;
        EXPECT_TRUE(QFileInfo(g_dragScanPath).isDir()) << c.name;
        // Only the path is compared; whether the folder for edited files exists at this point is
        // not part of the check.
        EXPECT_EQ(g_dragEditPath, g_dragTempPath + "/editedFiles") << c.name;
    }
}

// Follows one intake from the export-result list to three results: the returned working paths, the
// recorded originals and the rewritten list. The returned paths leave out what can't be taken,
// while the other two keep an entry for it, so their sizes differ on purpose.
TEST_F(HandOffCore, IntakeCopiesTheScannedFilesAndRewritesTheList) {
    // This file exists and is readable, so its absence from the copies can only come from its
    // lying outside the hand-over folder.
    const QString outside = tempDir("elsewhere") + "/secret.pdf";
    writeBytes(outside, "not handed over");
    const QString linkTarget = tempDir("linked") + "/target.pdf";
    writeBytes(linkTarget, "behind a link");
    struct Case {
        const char* name;
        QStringList files, missing;
        QStringList expectedCopies; // names under scanFiles
        int originals;
    } cases[] = {
        {"a PDF and a Word document", {"a.pdf", "report.docx"}, {}, {"a.pdf", "report.docx"}, 2},
        {"the second file missing", {"a.pdf", "b.jpg", "c.pdf"}, {"b.jpg"}, {"a.pdf", "c.pdf"}, 3},
        {"a file outside the hand-over", {"a.pdf", outside}, {}, {"a.pdf"}, 2},
    };
    for (const Case& c : cases) {
        // Each case gets a new hand-over folder, but the fixture cleared the originals just once,
        // before the test. The expected sizes 2, 3 and 2 therefore also show that an intake
        // replaces the record instead of adding to it.
        const ExportList list(c.files, c.missing);
        // The result holds paths under scanFiles even for an office document. For report.docx the
        // path is returned but no file lies there, so a caller must not take a returned path as
        // proof of a copy.
        const QStringList copies = getPlistInfo(list.plist);
        QStringList expected;
        for (const QString& n : c.expectedCopies)
            expected << g_dragScanPath + u'/' + n;
        // Lists are compared with their order, so the copies have to follow the order of the
        // export-result list. With b.jpg missing the result is a.pdf, c.pdf, without an empty
        // place between them.
        EXPECT_EQ(copies, expected) << c.name;
        // Originals count the listed files, taken or not: the second case records 3 although 2
        // copies come back.
        EXPECT_EQ(g_oldResourceArr.size(), c.originals) << c.name;
        // The old folder is that of the last original recorded, whatever folders the earlier ones
        // lie in.
        EXPECT_EQ(g_oldFoldPath, QFileInfo(g_oldResourceArr.last()).absolutePath()) << c.name;
        // Copied files are there; office documents are worked on in place.
        for (const QString& copy : copies)
            EXPECT_EQ(QFileInfo(copy).exists(), !copy.endsWith(".docx")) << copy.toStdString();
        // The rewritten list names the copies; the others keep their own paths.
        const QVariantMap rewritten = qv::plist::readPlist(g_newplistPath).toMap();
        // The rewritten list keeps the file name ExportResult.plist and lies directly in the run
        // folder, beside the folders for scans and edits.
        EXPECT_EQ(g_newplistPath, g_dragTempPath + "/ExportResult.plist");
        QStringList named;
        for (const QVariant& d : rewritten["CONTENTS"].toMap()["ContentsData"].toList())
            named << d.toMap()["FileDataArray"].toList()[0].toMap()["FilePath"].toString();
        // An entry whose file was not taken stays in the rewritten list, so the count equals the
        // originals. In the second case three paths are named, of which two are copies.
        EXPECT_EQ(named.size(), c.originals) << c.name;
        for (const QString& copy : copies)
            EXPECT_TRUE(named.contains(copy)) << c.name;
    }
    // A symbolic link in the hand-over is not followed.
    const ExportList list({"a.pdf"});
    // The link itself lies inside the hand-over folder, so a test of the folder alone would accept
    // it.
    ASSERT_TRUE(QFile::link(linkTarget, list.path("link.pdf")));
    QVariantMap raw = qv::plist::readPlist(list.plist).toMap();
    // The nested maps and lists come out of a QVariant as copies. Each level that is changed has
    // to be put back into the one above it before the list is written, or the change is lost.
    QVariantMap contents = raw["CONTENTS"].toMap();
    QVariantList data = contents["ContentsData"].toList();
    data << QVariantMap{{"FileDataArray", QVariantList{QVariantMap{{"FilePath", list.path("link.pdf")}}}}};
    contents["ContentsData"] = data;
    // The count is raised together with the entries, because the readers go by it too: a count of
    // 0 hides an entry that is present, as ListsWithoutFiles shows.
    contents["ContentsCount"] = 2;
    raw["CONTENTS"] = contents;
    ASSERT_TRUE(qv::plist::writePlist(list.plist, raw, qv::plist::Format::Xml));
    // The two readers differ here. The intake checks what it takes and leaves the link out, giving
    // 1, while getPlistArr reports the paths as listed, giving 2; its caller has to do the
    // checking.
    EXPECT_EQ(getPlistInfo(list.plist).size(), 1);
    EXPECT_EQ(getPlistArr(list.plist).size(), 2);
}

// An empty path, a list that isn't there, a count of 0 and unreadable content give an empty result
// instead of an error, so callers test for emptiness.
TEST_F(HandOffCore, ListsWithoutFiles) {
    EXPECT_TRUE(getPlistArr(QString()).isEmpty());
    EXPECT_TRUE(getPlistInfo("/nonexistent/ExportResult.plist").isEmpty());
    const ExportList list({"a.pdf"});
    QVariantMap raw = qv::plist::readPlist(list.plist).toMap();
    QVariantMap contents = raw["CONTENTS"].toMap();
    // The entry for a.pdf stays in the data and its file exists; the count of 0 alone makes the
    // list empty.
    contents["ContentsCount"] = 0;
    raw["CONTENTS"] = contents;
    ASSERT_TRUE(qv::plist::writePlist(list.plist, raw, qv::plist::Format::Xml));
    EXPECT_TRUE(getPlistArr(list.plist).isEmpty());
    writeBytes(list.plist, "not a list");
    EXPECT_TRUE(getPlistInfo(list.plist).isEmpty());
    // The scan folder is there although the intakes of this test yielded nothing, so later steps
    // may rely on it even after a failed one.
    EXPECT_TRUE(QFileInfo(g_dragScanPath).isDir());
}

// Pins down what loadPlist does with the caller's dictionary in each outcome. A missing file
// leaves it untouched, a file without the delete setting fills it but still answers false, and an
// unreadable file empties it.
TEST_F(HandOffCore, SettingsDefaults) {
    const QString path = tempDir("prefs") + "/settings.plist";
    QVariantMap dict{{"keep", 1}};
    EXPECT_FALSE(loadPlist(path, &dict)); // no file: the place is left as it was
    EXPECT_EQ(dict.value("keep").toInt(), 1);
    ASSERT_TRUE(qv::plist::writePlist(
        path, QVariantMap{{"Quvindra Settings", QVariantMap{{"launchURL", "https://intranet.example/"}}}},
        qv::plist::Format::Xml));
    // False although the file was read: its group lacks "Delete ScanFiles". The address checked
    // below shows that the dictionary was filled all the same, so a false result doesn't mean
    // there is nothing in it.
    EXPECT_FALSE(loadPlist(path, &dict));
    // Adds the missing setting and keeps the address that came from the file.
    EXPECT_TRUE(resetPlistData(&dict));
    const QVariantMap group = dict["Quvindra Settings"].toMap();
    EXPECT_EQ(group["launchURL"].toString(), QStringLiteral("https://intranet.example/"));
    EXPECT_EQ(group["Delete ScanFiles"], QVariant(true));
    // An existing value is kept, in whatever number form.
    QVariantMap off{{"Quvindra Settings", QVariantMap{{"Delete ScanFiles", 0}}}};
    // The value 0 means off and must not be mistaken for a missing value. Were it replaced by the
    // default, a user who had switched deletion off would have the scans deleted.
    resetPlistData(&off);
    EXPECT_EQ(off["Quvindra Settings"].toMap()["Delete ScanFiles"].toInt(), 0);
    ASSERT_TRUE(writePlistAtomically(path, off));
    QVariantMap read;
    // The group now holds "Delete ScanFiles", if only as 0, and that is enough for the load to
    // succeed.
    EXPECT_TRUE(loadPlist(path, &read));
    writeBytes(path, "garbage");
    EXPECT_FALSE(loadPlist(path, &read));
    // The dictionary still held the good settings of the previous load, so being empty now shows
    // that a damaged file clears it, unlike a missing one.
    EXPECT_TRUE(read.isEmpty());
}

TEST_F(HandOffCore, FileUtilities) {
    // Serial 0 adds no number; others follow an underscore, padded to at least three digits but
    // not cut: 7 gives _007, 12 gives _012 and 1234 gives _1234. The suffix keeps its letter case,
    // a name without one gets none, and the folder of the old path is dropped.
    struct Name {
        const char* old;
        int serial;
        const char* expected;
    } names[] = {
        {"scan.PDF", 0, "Invoice.PDF"}, {"scan.PDF", 12, "Invoice_012.PDF"}, {"/a/b/scan", 0, "Invoice"},
        {"scan", 12, "Invoice_012"},    {"x.jpg", 1234, "Invoice_1234.jpg"}, {"x.jpg", 7, "Invoice_007.jpg"},
    };
    for (const Name& n : names)
        EXPECT_EQ(QVHandOffAppUtil::getNewFileNameWithTitle(n.old, "Invoice", n.serial),
                  QLatin1String(n.expected))
            << n.old << " " << n.serial;

    // The kind comes from the suffix in any letter case; the paths don't exist, so the disk plays
    // no part. The two numbers are filled for a mix, as JPEG count and PDF count: two PDFs and one
    // JPEG give 1 and 2. A single file leaves both at 0.
    struct Kind {
        QStringList paths;
        FilesInfo expected;
    } kinds[] = {
        {{}, {QVDragFilesType::QVDragNo_File, 0, 0}},
        {{"/x/a.JPEG"}, {QVDragFilesType::QVDragOne_JPG, 0, 0}},
        {{"/x/a.Pdf"}, {QVDragFilesType::QVDragOne_PDF, 0, 0}},
        {{"/x/a.docx"}, {QVDragFilesType::QVDragOne_WORD, 0, 0}},
        {{"/x/a.XLSX"}, {QVDragFilesType::QVDragOne_EXCEL, 0, 0}},
        {{"/x/a.pptx"}, {QVDragFilesType::QVDragOne_PPT, 0, 0}},
        {{"/x/a.pdf", "/x/b.PDF", "/x/c.jpg"}, {QVDragFilesType::QVDragMix_File, 1, 2}},
    };
    for (const Kind& k : kinds)
        EXPECT_EQ(QVHandOffAppUtil::getFilesInfo(k.paths), k.expected) << k.paths.join(',').toStdString();

    // Real files this time, because the functions below look at the disk as well as at the suffix.
    const QString dir = tempDir("kinds");
    QStringList all;
    for (const char* n : {"a.jpg", "b.jpeg", "c.png", "d.PDF", "e.zip", "f.docx", "g.xlsx", "h.pptx"}) {
        writeBytes(dir + u'/' + QLatin1String(n), "x");
        all << dir + u'/' + QLatin1String(n);
    }
    all << dir + "/missing.pdf";
    QStringList kept;
    for (const QString& p : QVHandOffAppUtil::getExistFiles(all))
        kept << QFileInfo(p).fileName();
    // Existing is not enough to be kept: b.jpeg and c.png are there but their suffixes are not on
    // the accepted list, while d.PDF passes despite its capitals. missing.pdf has a good suffix
    // and fails on existence.
    EXPECT_EQ(kept, QStringList({"a.jpg", "d.PDF", "e.zip", "f.docx", "g.xlsx", "h.pptx"}));
    // An office suffix on a file that doesn't exist doesn't count; the pair below differs by
    // having g.xlsx on disk.
    EXPECT_FALSE(QVHandOffAppUtil::containsOfficeFile({dir + "/absent.xlsx", dir + "/a.jpg"}));
    EXPECT_TRUE(QVHandOffAppUtil::containsOfficeFile({dir + "/a.jpg", dir + "/g.xlsx"}));
    EXPECT_EQ(QVHandOffAppUtil::officeFileURLs(all).size(), 3);
    // U+0662 is the Arabic-Indic digit two, compared by code point so that the source needs no
    // right-to-left text.
    EXPECT_EQ(arabicDigitToIndianDigit("2"), QString(QChar(0x0662)));
}

TEST_F(HandOffCore, OnlyHttpsTargetsAreOpened) {
    struct Case {
        const char* text;
        const char* expected; // empty: refused
    } cases[] = {
        {"https://contoso.sharepoint.com/sites/a", "https://contoso.sharepoint.com/sites/a"},
        {"HTTPS://Portal.Example/x", "https://portal.example/x"},
        {"intranet.example/drop", "https://intranet.example/drop"},
        {"http://intranet.example/", ""},
        {"file:///etc/passwd", ""},
        {"javascript://alert(1)", ""},
        {"https://", ""},
        {"", ""},
        {"--help", ""},
    };
    // A refused address comes back as an empty URL, which prints as the empty string used in the
    // table.
    for (const Case& c : cases)
        EXPECT_EQ(targetAddress(QLatin1String(c.text)).toString(), QLatin1String(c.expected)) << c.text;
    // The function that opens the browser applies the same rule and reports the refusal to its
    // caller.
    EXPECT_FALSE(OpenURLInBrowser(QStringLiteral("http://intranet.example/")));
}

// Three contents go through the reader: one with awkward values in most fields, one at the upper
// limit of the amount, one nearly empty. After that the test covers a repeated read, the model's
// separate working set, a list without contents and the name history.
TEST_F(HandOffCore, RecordsNormaliseEveryContent) {
    const QString dir = tempDir("records");
    const QString plist = dir + "/ExportResult.plist";
    QVariantList data;
    // What this content turns into: the vendor is trimmed, with the colon and the tab becoming two
    // spaces; "30 days" is cut to "30"; the bill number also fills RefNo; the old memo is emptied;
    // and ContentID 77 gives way to the content's position, 1.
    data << QVariantMap{
        {"Vendor", "  Acme:\tCorp  "},
        {"Terms", "30 days"},
        {"Amount", 99999999999.99},
        {"reserveInteger0", 2},
        {"BillNo", "B-1"},
        {"BillDate", QDateTime(QDate(2024, 1, 2), QTime(0, 0), QTimeZone::utc())},
        {"ContentID", 77},
        {"Memo", "old"},
        {"FileDataArray", QVariantList{QVariantMap{{"FilePath", QStringLiteral("/x/a.jpg")}},
                                       QVariantMap{{"FilePath", QStringLiteral("/x/b.jpg")}}}}};
    // The amount is one cent above the largest one kept: 99999999999.99 passes unchanged,
    // 100000000000 becomes 0. The negative amount of the third content becomes 0 as well.
    data << QVariantMap{
        {"Terms", ""}, {"Amount", 100000000000.0}, {"FileDataArray", QVariantList{QVariantMap{}}}};
    data << QVariantMap{{"Amount", -1}};
    ASSERT_TRUE(qv::plist::writePlist(
        plist,
        QVariantMap{{"CONTENTS", QVariantMap{{"ContentsCount", 3}, {"ContentsData", data}}},
                    {"INFO", QVariantMap{{"ProfileID", "P-7"}}}},
        qv::plist::Format::Xml));
    STDTAContentsPlistInfo reader;
    // Reading before a path is set gives its own code; 0 stands for success further down.
    EXPECT_EQ(reader.readPlistInfo(), kRecordNoFile);
    ASSERT_TRUE(reader.setPlistPath(plist));
    ASSERT_EQ(reader.readPlistInfo(), 0);
    // The result is one flat map: the contents lie under CONTENT1, CONTENT2 and so on, counted
    // from 1, next to the profile's id and the number of contents.
    const QVariantMap first = reader.getContentsInfoDict();
    EXPECT_EQ(first["ProfileID"].toString(), QStringLiteral("P-7"));
    EXPECT_EQ(first["ContentsCount"].toInt(), 3);
    const QVariantMap c1 = first["CONTENT1"].toMap(), c2 = first["CONTENT2"].toMap(),
                      c3 = first["CONTENT3"].toMap();
    // Values are compared as text, so a whole number and a floating-point 0 are equal. An expected
    // empty string is also met by a key that is absent, which is why absence is checked with
    // contains() further down.
    struct Field {
        QVariantMap content;
        const char* key;
        QVariant expected;
    } fields[] = {
        {c1, "Vendor", QStringLiteral("Acme  Corp")},
        {c1, "Terms", QStringLiteral("30")},
        {c1, "Amount", 99999999999.99},
        {c1, "TransactionType", 0},
        {c1, "RefNo", QStringLiteral("B-1")},
        {c1, "Memo", QString()},
        {c1, "ContentID", 1},
        {c1, "PaymentMethod", QString()},
        {c2, "Terms", QString()},
        {c2, "Amount", 0},
        {c2, "TransactionType", 1},
        {c2, "BillNo", QString()},
        {c3, "Amount", 0},
        {c3, "ContentID", 3},
    };
    for (const Field& f : fields)
        EXPECT_EQ(f.content.value(QLatin1String(f.key)).toString(), f.expected.toString()) << f.key;
    // The payment date is taken from the bill date. The second content has no bill date, and there
    // the key is left out instead of being given an empty date.
    EXPECT_EQ(c1["PaymentDate"], c1["BillDate"]);
    EXPECT_FALSE(c2.contains("PaymentDate"));
    const QVariantList files = c1["FileDataArray"].toList();
    EXPECT_EQ(files[0].toMap()["OldFilePath"].toString(), QStringLiteral("/x/a.jpg"));
    // The old path is recorded from FilePath; a file entry without one gets no OldFilePath key.
    EXPECT_FALSE(c2["FileDataArray"].toList()[0].toMap().contains("OldFilePath"));

    // A second read: new file ids, the same numbering.
    ASSERT_EQ(reader.readPlistInfo(), 0);
    const QVariantMap second = reader.getContentsInfoDict();
    // File ids are made anew by each read, so an id can't be kept to find a file again after the
    // list has been reread. The ContentID stays the same because it is the position.
    EXPECT_NE(second["CONTENT1"].toMap()["FileDataArray"].toList()[0].toMap()["FileID"],
              files[0].toMap()["FileID"]);
    EXPECT_NE(files[0].toMap()["FileID"], files[1].toMap()["FileID"]);
    EXPECT_EQ(second["CONTENT3"].toMap()["ContentID"].toInt(), 3);

    // The window's model: the working set is its own copy.
    STDTAFiles model;
    model.setOldContentsInfo({plist});
    // The working set is fetched, changed and handed back explicitly; the old contents must still
    // show the vendor as first read.
    QVariantMap working = model.getContentsInfo();
    working["CONTENT1"] = QVariantMap{{"DisplayName", "changed"}};
    model.updateContentsInfo(working);
    EXPECT_EQ(model.getOldContentsInfo()["CONTENT1"].toMap()["Vendor"].toString(),
              QStringLiteral("Acme  Corp"));
    // Numbers are added out of order, twice, and once empty. The result is sorted, without
    // duplicates and without the empty one.
    model.addEditedNumber("CONTENT2");
    model.addEditedNumber("CONTENT1");
    model.addEditedNumber("CONTENT2");
    model.addEditedNumber("");
    EXPECT_EQ(model.getEditedNumber(), QStringList({"CONTENT1", "CONTENT2"}));
    // Both suffixes count as JPEG, whatever their letter case, and one other file is enough to
    // turn the answer to false.
    model.setOldPaths({"/x/a.jpg", "/x/b.JPEG"});
    EXPECT_TRUE(model.isAllFileJPEGs());
    model.setOldPaths({"/x/a.jpg", "/x/b.pdf"});
    EXPECT_FALSE(model.isAllFileJPEGs());

    // A list without contents.
    ASSERT_TRUE(
        qv::plist::writePlist(plist, QVariantMap{{"CONTENTS", QVariantMap{}}}, qv::plist::Format::Xml));
    // No contents is a valid list, not a failure: the read succeeds and gives a map with just the
    // count of 0. The contents of the previous read must be gone from the same reader.
    ASSERT_EQ(reader.readPlistInfo(), 0);
    EXPECT_EQ(reader.getContentsInfoDict(), QVariantMap({{"ContentsCount", 0}}));

    // The name history keeps ten, most recent first.
    STDTAPlistInfo settings;
    // Eleven names go into ten places, so name1 falls out and name2 becomes the oldest.
    for (int i = 1; i <= 11; ++i)
        settings.addObject(QStringLiteral("name%1").arg(i), "STFFlieNameHistory");
    QVariantList history = settings.plistInfo()["STFFlieNameHistory"].toList();
    ASSERT_EQ(history.size(), 10);
    EXPECT_EQ(history.front().toString(), QStringLiteral("name11"));
    EXPECT_EQ(history.back().toString(), QStringLiteral("name2"));
    // A name already in the history moves to the front. Had it been inserted without removing the
    // older entry, the list would have overflowed and lost name2; instead name2 is still last.
    settings.addObject(QStringLiteral("name8"), "STFFlieNameHistory");
    history = settings.plistInfo()["STFFlieNameHistory"].toList();
    EXPECT_EQ(history.size(), 10);
    EXPECT_EQ(history.front().toString(), QStringLiteral("name8"));
    EXPECT_EQ(history.back().toString(), QStringLiteral("name2"));
}

// An archive is either complete or not there. Entries carry bare file names without folders, so
// two files of one name from different folders can't share an archive, and the whole call fails.
TEST_F(HandOffCore, ArchiveHoldsEachFileUnderItsOwnName) {
    if (QStandardPaths::findExecutable("unzip").isEmpty()) GTEST_SKIP() << "unzip is not installed";
    const QString dir = tempDir("zip");
    const QString other = tempDir("zip-other");
    writeBytes(dir + "/scan_001.pdf", QByteArray(5000, 'p'));
    writeBytes(dir + "/scan_002.jpg", QByteArray(3000, 'j'));
    writeBytes(other + "/scan_001.pdf", "same name");
    const QString zip = dir + "/scan_001.zip";
    ASSERT_TRUE(createZip(zip, {dir + "/scan_001.pdf", dir + "/scan_002.jpg"}));
    int status = -1;
    EXPECT_TRUE(run("unzip", {"-t", zip}, &status).contains("No errors detected"));
    EXPECT_EQ(status, 0);
    // The -Z1 option prints one entry name per line, which shows both that the folders are gone
    // and that the order given was kept.
    const QString listing = run("unzip", {"-Z1", zip});
    EXPECT_EQ(listing.split(u'\n', Qt::SkipEmptyParts), QStringList({"scan_001.pdf", "scan_002.jpg"}));
    // Never replaced, never half written.
    EXPECT_FALSE(createZip(zip, {dir + "/scan_002.jpg"}));
    EXPECT_TRUE(run("unzip", {"-Z1", zip}).contains("scan_001.pdf"));
    const QString bad = dir + "/bad.zip";
    // In both calls the first file is fine and the second one is at fault, by its repeated name
    // here and by its absence below. The first file must not leave a partial archive behind.
    EXPECT_FALSE(createZip(bad, {dir + "/scan_001.pdf", other + "/scan_001.pdf"}));
    EXPECT_FALSE(createZip(bad, {dir + "/scan_001.pdf", dir + "/missing.pdf"}));
    EXPECT_FALSE(QFileInfo::exists(bad));
    // Hidden files are listed too, so a leftover working file with ".bad" in its name would be
    // found.
    EXPECT_EQ(QDir(dir).entryList(QDir::Hidden | QDir::Files).filter(".bad").size(), 0);
    // Refused are the two special folder names, either kind of slash and the empty name. Leading
    // dots alone do no harm, so "..scan.pdf" passes.
    for (const char* name : {"..", ".", "a/b", "a\\b", ""})
        EXPECT_FALSE(isSafeEntryName(QLatin1String(name))) << name;
    EXPECT_TRUE(isSafeEntryName("..scan.pdf"));
}

// What was a plain file at intake may have been replaced before deletion. Deletion must check
// again at that moment, and limit itself to what the intake recorded.
TEST_F(HandOffCore, DeletingRemovesExactlyTheHandedOverFiles) {
    const ExportList list({"a.pdf", "b.jpg", "c.pdf"});
    const QString bystander = list.path("other.pdf");
    writeBytes(bystander, "not in the list");
    // The intake also records the originals, on which the deletion below depends; without this
    // call there would be nothing it may delete.
    ASSERT_EQ(getPlistInfo(list.plist).size(), 3);
    // After the intake b.jpg turns into a folder and c.pdf into a link to the bystander.
    ASSERT_TRUE(QFile::remove(list.path("b.jpg")));
    ASSERT_TRUE(QDir(list.folder).mkdir("b.jpg"));
    ASSERT_TRUE(QFile::remove(list.path("c.pdf")));
    ASSERT_TRUE(QFile::link(bystander, list.path("c.pdf")));
    // The bystander and the folder are passed in although the intake didn't take them. They are
    // left alone and don't appear among the failures either, so the returned list names just the
    // handed-over files that could not be deleted.
    const QStringList failed = deleteScannedFiles(g_oldResourceArr + QStringList{bystander, list.folder});
    EXPECT_EQ(failed, QStringList({list.path("b.jpg"), list.path("c.pdf")}));
    EXPECT_FALSE(QFileInfo::exists(list.path("a.pdf")));
    EXPECT_TRUE(QFileInfo(list.path("b.jpg")).isDir());
    EXPECT_TRUE(QFileInfo(list.path("c.pdf")).isSymLink());
    // The link at c.pdf points to this file; were the link followed, the bystander would be gone.
    EXPECT_TRUE(QFileInfo::exists(bystander));
    EXPECT_TRUE(QFileInfo(list.folder).isDir());
}

// ---- buttons ----

namespace {

// Created on first use by the button tests and kept until the process ends. QApplication holds
// argc by reference and uses argv for its whole life, so both are static.
QApplication& app() {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>("handoff_core_test"), nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// The event goes straight to the widget and is handled before the call returns, so clicks can be
// counted on the next line. The point is not tested against the shape here; that is left to the
// button.
void press(QWidget* w, QPoint at) {
    QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The button state is empty because, at a release, Qt reports the buttons still held down.
void release(QWidget* w, QPoint at) {
    QMouseEvent e(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

// The window's buttons are the send-to programs' shared ones: a press counts only inside the
// rounded shape, and a second press while the click is being delivered (0.1 s) is ignored.
TEST(HandOffButtons, ClicksFollowTheRoundedShapeAndTheGuard) {
    app();
    // Polls for up to 30 seconds, 3000 times 10 ms, with qWait running the event loop so that the
    // guard's timer can fire. A plain sleep would keep the guard up.
    const auto waitForGuard = [](QVBaseButton& b) {
        for (int i = 0; i < 3000 && b.bActionIn(); ++i)
            QTest::qWait(10);
        ASSERT_FALSE(b.bActionIn());
    };
    QVColorButton button;
    // With radius 20 the 40 high button has half-circle ends. The point (1,1) is about 26.9 away
    // from the corner's centre (20,20), and (2,2) about 25.5, so both miss the shape while lying
    // inside the widget's rectangle.
    button.resize(100, 40);
    button.setCornerRadius(20);
    int clicks = 0;
    button.btnAction = [&](QVBaseButton*) { ++clicks; };
    // The corner lies inside the bounds but outside the rounded background.
    press(&button, {1, 1});
    release(&button, {1, 1});
    EXPECT_EQ(clicks, 0);
    press(&button, {50, 20});
    release(&button, {2, 2}); // released outside the shape
    EXPECT_EQ(clicks, 0);
    press(&button, {50, 20});
    release(&button, {50, 20});
    EXPECT_EQ(clicks, 1);
    ASSERT_TRUE(button.bActionIn());
    press(&button, {50, 20}); // before the guard has run out
    release(&button, {50, 20});
    EXPECT_EQ(clicks, 1);
    waitForGuard(button);
    press(&button, {50, 20});
    release(&button, {50, 20});
    // Two, not three: the click made during the guard was dropped, not kept for later.
    EXPECT_EQ(clicks, 2);
    waitForGuard(button);
    // The guard has run out by now, so the unchanged count is due to the disabled state.
    button.setEnabled(false);
    press(&button, {50, 20});
    release(&button, {50, 20});
    EXPECT_EQ(clicks, 2);
}

// Checks the colour chosen for each state, the theme's colours, the mirrored layout and the
// confirmation alert.
TEST(HandOffButtons, ColoursStylesAndMirroring) {
    app();
    QVColorButton button;
    button.backgroundColor = QColor(100, 100, 100);
    button.hoverColor = QColor(1, 2, 3);
    button.setEnabled(false);
    // Halfway from 100 to 255 is 177.5, rounded to 178. The hover colour set above plays no part
    // while the button is disabled.
    EXPECT_EQ(button.backFillColor().rgba(), QColor(178, 178, 178).rgba()); // highlighted to level 0.5
    button.setEnabled(true);
    button.setBHover(false);
    button.bSelect = true; // a clear select colour falls back
    EXPECT_EQ(button.backFillColor().rgba(), QColor(100, 100, 100).rgba());
    button.style = QVButtonStyle::customButton;
    // For this style the theme change overwrites the background set by hand, so the expected grey
    // depends on the theme the test runs in.
    button.doThemeChange();
    EXPECT_EQ(button.backgroundColor, isDarkMode() ? QColor(102, 102, 102) : QColor(204, 204, 204));
    EXPECT_EQ(colorWithHex(0xE1E1E1), QColor(225, 225, 225));
    EXPECT_FALSE(buttonStyleFromRaw(4));
    QWidget reference;
    reference.resize(400, 100);
    QWidget child(&reference);
    child.setGeometry(10, 5, 100, 20);
    // The distance to the left edge becomes the distance to the right edge: 400 - 10 - 100 = 290.
    // The rectangle overload gives the same x and keeps y and the size.
    mirror(&child, &reference);
    EXPECT_EQ(child.x(), 290);
    EXPECT_EQ(mirror(QRect(10, 5, 100, 20), 400), QRect(290, 5, 100, 20));
    g_dragAppTitleName = QStringLiteral("Drag to Notion");
    const qv::appkit::Alert ask = confirmMsg("IDS_BTN_CLOSEMSG");
    EXPECT_EQ(ask.buttons.size(), 3);
    // The index counts from 0, so 2 is the last of the three buttons.
    EXPECT_EQ(ask.defaultButton, 2); // Return answers Cancel
    EXPECT_EQ(ask.message, QStringLiteral("Drag to Notion"));
}
