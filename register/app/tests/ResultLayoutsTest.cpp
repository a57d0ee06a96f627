// The result files the engine hands to companion programs, built from stored contents of a small
// library and from scan records over real scanned files: each layout as plistutil reads it against
// a reviewed golden, the listed files opened with qpdf and file, the contact files read with
// python3-vobject and xmllint, and the accounting-service program's file naming on disk.
#include "EngineProcess.h"

#include "ContactFileHandler.h"
#include "DBController.h"
#include "ExtFileHander.h"
#include "FileNames.h"
#include "ScanContentOperate.h"
#include "TaskInfoScan.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace qv::reg;
using qv::reg::testing::expectPlistGolden;
using qv::reg::testing::run;

namespace {

// A stored password as it is kept: sealed, never in clear.
constexpr char kSealed[] = "v2:q1dSeEtNbkZ4dHJ0c2VhbGVk";

// Holds plain copies taken from the library fixture, so tests look contents up here and not
// through the fixture object. The folder is kept because the golden comparison replaces it with
// the @LIBRARY@ marker.
struct Library {
    std::vector<qv::testing::LibraryContent> contents;
    QString folder;
};

// One library per program; the store stays open for the program's life.
const Library& library() {
    // Built on the first call and shared by the tests after it, so no test may change the stored
    // files. If the lambda throws, the static stays uninitialised and the next call tries again.
    static const Library made = [] {
        Library l;
        QString error;
        auto fixture =
            qv::testing::LibraryFixture::make(QString::fromStdString(qv::paths::suiteSupportDir()), &error);
        if (!fixture) throw std::runtime_error(error.toStdString());
        l.contents = fixture->contents();
        l.folder = fixture->libraryFolder();
        // The contents and the folder must be copied out before this line, since the pointer is
        // empty after it. The name lookups are installed only once the fixture has been let go.
        fixture.reset();
        DBController::installStoreNameLookups();
        return l;
    }();
    return made;
}

// Gives the first content of that entity and file type that is not in the trash. The reference
// points into the static library and stays valid while the tests run. No match throws instead of
// returning an empty content, so a test stops at the lookup and not at some later, unclear
// comparison.
const qv::testing::LibraryContent& stored(const char* entity, qint64 fileType) {
    for (const auto& c : library().contents)
        if (c.entity == QLatin1String(entity) && !c.inTrash && c.fileType == fileType) return c;
    throw std::runtime_error("no such content in the fixture");
}

// Gives -1 when qpdf fails, a value no real page count can equal, so a comparison with a listed
// count fails too. The output is trimmed because qpdf ends the number with a line break.
int pdfPages(const QString& path) {
    QByteArray out;
    if (run("qpdf", {"--show-npages", path}, &out) != 0) return -1;
    return out.trimmed().toInt();
}

// Every listed file exists and opens as what its name says.
void expectFilesOpen(const QStringList& files) {
    // The ASSERT below leaves only this helper: the files after an absent one go unchecked, while
    // the calling test carries on. An empty list passes.
    for (const QString& f : files) {
        ASSERT_TRUE(QFileInfo::exists(f)) << f.toStdString();
        if (f.endsWith(".pdf")) {
            EXPECT_EQ(run("qpdf", {"--check", f}), 0) << f.toStdString();
        } else {
            // Whatever does not end in .pdf is expected to be a JPEG here. With -b the tool leaves
            // the file name out, so its output begins with the kind itself.
            QByteArray kind;
            run("file", {"-b", f}, &kind);
            EXPECT_TRUE(kind.startsWith("JPEG")) << f.toStdString() << ": " << kind.toStdString();
        }
    }
}

// Gives 0 when the file cannot be looked up. A caller comparing two files should first check for
// 0, because two failed lookups would otherwise look like one file.
ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QVariantMap readMap(const QString& path) {
    return qv::plist::readPlist(path).toMap();
}

// googletest makes a new object for each test, so each gets its own scan and SDK folders and may
// delete or overwrite the files in them. Only the library behind stored() is shared. The usual
// path is SetUp() for the files, record() for the scan, a builder call, then expectGolden() on
// what was written.
class Layouts : public ::testing::Test {
protected:
    QString scan = QString::fromStdString(qv::testing::makeTempDir("scan"));
    QString sdk = QString::fromStdString(qv::testing::makeTempDir("sdk"));
    // Has to be declared after the scan folder: members are initialised in order of declaration,
    // and this path is made from that one.
    QString profile = scan + "/profile.plist";
    QString pdf, jpegs[3];

    // Copies stored files into the scan folder so that a test can remove them without touching the
    // shared library. The three JPEGs are copies of one photo and differ only in name. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override {
        const auto& doc = stored("Document", 1);
        const auto& photo = stored("Photo", 2);
        pdf = scan + "/Minutes.pdf";
        ASSERT_TRUE(QFile::copy(doc.fullPath, pdf));
        for (int i = 0; i < 3; ++i) {
            jpegs[i] = scan + QStringLiteral("/Page %1.jpg").arg(i + 1);
            ASSERT_TRUE(QFile::copy(photo.fullPath, jpegs[i]));
        }
        // The profile kept the document's password sealed, and names its application.
        qv::plist::writePlist(profile,
                              QVariantMap{{"Application", "Ledger"},
                                          {"Document Settings",
                                           QVariantMap{{"SavePassword", 1}, {"Password", QString(kSealed)}}}},
                              qv::plist::Format::Xml);
    }
    // A scan record of these files with `raw` raw images; each file's SDK copy is "<file>.sdk".
    ActionInfoScanPtr record(const QString& id, int64_t type, int64_t format, const QStringList& files,
                             int raw, const std::optional<QString>& title = std::nullopt) {
        // Each call makes a new record, but the profile is held as a path. A test that rewrites
        // the profile file therefore changes what is read for the records that name it, whether
        // they were made before or after.
        auto r = std::make_shared<ActionInfo_SCAN>();
        r->_contentID = id;
        r->_contentType = type;
        r->_scanFormat = format;
        r->_title = title;
        r->_profileSetting = profile;
        ScanDataList pages;
        for (const QString& f : files) {
            auto page = std::make_shared<ScanData>();
            page->imgPath = f;
            // The SDK copy lies in the SDK folder under the scanned file's own name, so the folder
            // alone tells the two paths apart.
            page->imgSDKPath = sdk + '/' + QFileInfo(f).fileName();
            // QFile::copy does not overwrite, and its result is not looked at: two records may
            // share a scanned file, as CARD-2 and CARD-3 do, and the second then uses the copy
            // already there.
            QFile::copy(f, page->imgSDKPath);
            pages.push_back(page);
        }
        // All raw images hang on the first page, however many pages there are; tests choose only
        // their total. The check for an empty list protects front(), and a total of 0 leaves the
        // page without raw images.
        for (int i = 0; i < raw && !pages.empty(); ++i)
            pages.front()->rawDataArray.push_back(std::make_shared<RawData>());
        r->_scanData = pages;
        return r;
    }
    // Dates of the moment of building are masked; stored ones are compared.
    void expectGolden(const QString& plist, const QString& name, bool maskDates = false) const {
        // The temporary folders have new names on each run, so their paths are replaced by markers
        // before the comparison and the golden holds the markers. Tests with other changing values
        // call expectPlistGolden themselves with their own list of markers.
        expectPlistGolden(plist, QStringLiteral(QV_PLIST_GOLDEN_DIR) + u'/' + name + ".xml",
                          {{scan, "@SCAN@"}, {sdk, "@SDK@"}, {library().folder, "@LIBRARY@"}}, maskDates);
    }
    // An absent key at any step ends in an empty list, not an error, so callers check the size or
    // compare values that an empty map could not give.
    static QVariantList contentsData(const QVariantMap& plist) {
        return plist.value("CONTENTS").toMap().value("ContentsData").toList();
    }
};

TEST_F(Layouts, ALibraryExportListsEachStoredContentWithItsFilesAndCounts) {
    const auto& doc = stored("Document", 1);
    const auto& photo = stored("Photo", 2);
    const QVariantMap results{{"INFO", QVariantMap{{"ProfileID", "P-7"}, {"Origin", "library"}}}};
    const auto written = ExtFileHander::createExtResultFile_Dazu(results, {doc.objectId, photo.objectId});
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->startsWith(ExtFileHander::resultFileBaseFolder() + '/'));
    expectGolden(*written, "library-result");

    // The counts agree with the files.
    const QVariantList data = contentsData(readMap(*written));
    ASSERT_EQ(data.size(), 2);
    QStringList listed;
    for (const QVariant& c : data) {
        const QVariantList files = c.toMap().value("FileDataArray").toList();
        // The written count is held against the entries really listed for the content, and the
        // page count of a PDF against what qpdf finds in the file, so a wrong number shows even if
        // the golden was made with it.
        EXPECT_EQ(c.toMap().value("FileCount").toInt(), files.size());
        for (const QVariant& f : files) {
            const QString path = f.toMap().value("FilePath").toString();
            listed << path;
            if (path.endsWith(".pdf")) EXPECT_EQ(f.toMap().value("FilePageCount").toInt(), pdfPages(path));
            EXPECT_GE(f.toMap().value("FilePaperCount").toInt(), 1)
                << "a sheet counts though it has one side";
        }
    }
    expectFilesOpen(listed);

    // An unknown document leaves the contents out altogether; no results dictionary writes nothing.
    const auto unknown =
        ExtFileHander::createExtResultFile_Dazu(results, {doc.objectId, "x-qvstore://nowhere/Content/p999"});
    ASSERT_TRUE(unknown);
    // One unknown identifier is enough: the document before it is known, yet it is not listed by
    // itself. The INFO dictionary is written all the same.
    EXPECT_FALSE(readMap(*unknown).contains("CONTENTS"));
    EXPECT_EQ(readMap(*unknown).value("INFO").toMap().value("ProfileID"), "P-7");
    // Counted after the two calls above, which leave folders of their own, so that any difference
    // found below comes from the refused call alone.
    const int before =
        QDir(ExtFileHander::resultFileBaseFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    EXPECT_FALSE(ExtFileHander::createExtResultFile_Dazu(std::nullopt, {doc.objectId}));
    EXPECT_EQ(QDir(ExtFileHander::resultFileBaseFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(),
              before);
}

TEST_F(Layouts, AnSdkApplicationGetsEveryFileWithItsKindAndCountsInItsOwnFolder) {
    // Two records with one PDF and three JPEGs give the four entries of FILES, in the order of the
    // records and of the pages within them. The PDF carries 2 raw images, the JPEGs 6 between
    // them.
    const std::vector<ActionInfoScanPtr> records{
        record("C-PDF", 1, 1, {pdf}, 2, QStringLiteral("Minutes")),
        record("C-JPG", 4, 3, {jpegs[0], jpegs[1], jpegs[2]}, 6, QStringLiteral("Garden"))};
    records[1]->_title2 = QStringLiteral("March");
    const QVariantMap results{{"INFO", QVariantMap{{"ProfileID", "P-1"}}}, {"DaemonKey", 3}};
    const auto dic =
        ExtFileHander::createSDKResultDicInfo(results, records, sdk, CardDataOption{}, ExtType::SDKAppExt);
    ASSERT_TRUE(dic);
    const auto first = ExtFileHander::writeExtResultFile_SDK(sdk, *dic);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, sdk + "/ExportResult.plist");
    expectGolden(*first, "sdk-scan");

    const QVariantMap plist = readMap(*first);
    const QStringList files = plist.value("FILES").toStringList();
    ASSERT_EQ(files.size(), 4);
    expectFilesOpen(files);
    // The count lists run parallel to FILES: position 0 belongs to the PDF and positions 1 to 3 to
    // the JPEGs. The PDF's 2 raw images give 2, and the 6 of the JPEG record give 1 for each of
    // its three files.
    EXPECT_EQ(plist.value("FILEPAPERCOUNT").toList(), QVariantList({2, 1, 1, 1}));
    EXPECT_EQ(plist.value("FILEPAGECOUNT").toList().value(0).toInt(), pdfPages(files[0]));
    EXPECT_EQ(contentsData(plist)
                  .value(0)
                  .toMap()
                  .value("FileDataArray")
                  .toList()
                  .value(0)
                  .toMap()
                  .value("Password"),
              QString(kSealed))
        << "the password travels sealed as the profile keeps it";

    // A plain receiver gets the scanned files themselves; a second hand-over into the same folder
    // takes the next free name and leaves the first alone.
    const auto plain =
        ExtFileHander::createSDKResultDicInfo(results, records, sdk, CardDataOption{}, ExtType::NormalAppExt);
    ASSERT_TRUE(plain);
    // The same records and folder as before, with only the receiver's kind changed: the paths are
    // now those in the scan folder and not the copies in the SDK folder.
    EXPECT_EQ(plain->value("FILES").toStringList(), QStringList({pdf, jpegs[0], jpegs[1], jpegs[2]}));
    const auto second = ExtFileHander::writeExtResultFile_SDK(sdk, *plain);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, sdk + "/ExportResult_001.plist");
    // The map was read before the second hand-over, so reading the file again shows that its
    // contents stayed as they were, not just its name.
    EXPECT_EQ(readMap(*first), plist);

    // No folder to write into: nothing written, nothing made.
    EXPECT_FALSE(ExtFileHander::writeExtResultFile_SDK(sdk + "/gone", *dic));
    EXPECT_FALSE(QFileInfo::exists(sdk + "/gone"));
    // A path that exists but is a file is refused as well, so a check for mere existence would not
    // be enough.
    EXPECT_FALSE(ExtFileHander::writeExtResultFile_SDK(pdf, *dic));
}

TEST_F(Layouts, ScanFormatsDecideTheFileEntriesAndCounts) {
    // Each row gives the scan format, the scanned files and raw images going in, then the file
    // entries, sheets and pages expected. In the row "one image file of three", 3 files with 5 raw
    // images give a FileCount of 3 but a single entry, 3 sheets and 1 page: FileCount follows the
    // scanned files, not the entries.
    struct Case {
        const char* what;
        int64_t format;
        int files, raw;
        int entries, sheets, pages;
    } cases[] = {
        {"separate images, one file", 2, 1, 2, 1, 1, 1},
        {"separate images, three files", 2, 3, 6, 3, 3, 3},
        {"one image file of three", 4, 3, 5, 1, 3, 1},
        {"a one-sided sheet is still a sheet", 4, 1, 1, 1, 1, 1},
        {"an office document", 8, 1, 3, 1, 3, 1},
    };
    for (const Case& c : cases) {
        QStringList files;
        for (int i = 0; i < c.files; ++i)
            files << jpegs[i];
        const auto dic = ExtFileHander::createSDKResultDicInfo({}, {record("C", 1, c.format, files, c.raw)},
                                                               sdk, CardDataOption{}, ExtType::NormalAppExt);
        ASSERT_TRUE(dic) << c.what;
        const QVariantMap content = contentsData(*dic).value(0).toMap();
        EXPECT_EQ(content.value("FileCount").toInt(), c.files) << c.what;
        EXPECT_EQ(content.value("FileDataArray").toList().size(), c.entries) << c.what;
        EXPECT_EQ(content.value("TotalPaperCount").toInt(), c.sheets) << c.what;
        EXPECT_EQ(content.value("TotalPageCount").toInt(), c.pages) << c.what;
    }
    // A file that went missing ends the build; no records give empty lists.
    QFile::remove(jpegs[2]);
    EXPECT_FALSE(ExtFileHander::createSDKResultDicInfo({}, {record("C", 1, 3, {jpegs[0], jpegs[2]}, 2)}, sdk,
                                                       CardDataOption{}, ExtType::NormalAppExt));
    const auto none =
        ExtFileHander::createSDKResultDicInfo({}, {}, sdk, CardDataOption{}, ExtType::NormalAppExt);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->value("NOTREGISTERTOHOME").toInt(), 0);
    EXPECT_EQ(none->value("CONTENTS").toMap().value("ContentsCount").toInt(), 0);
    EXPECT_TRUE(none->value("FILES").toList().isEmpty());
    // Compared as a variant, so the key has to be present with an empty string: an absent key
    // gives an invalid variant, which equals no string. The same holds for the other comparisons
    // of a bare value with QString() in these tests.
    EXPECT_EQ(none->value("Application"), QString());
    EXPECT_EQ(none->value("CARDFILES").toList(), QVariantList())
        << "written, empty, by the default card settings";
}

TEST_F(Layouts, ScannedCardsBecomeContactFilesWithTheirNamePartsAndImages) {
    // Makes a card record whose recognised fields lie under metaDataInfo, keyed by numbers written
    // as text. Each page adds one raw image, and the record is marked as not registered.
    auto card = [&](const QString& id, const QVariantMap& fields, const QStringList& pages) {
        auto r = record(id, 2, 2, pages, int(pages.size()));
        r->_notRegisterToDazu = 1;
        r->_extractResult = QVariantMap{{"metaDataInfo", fields}};
        return r;
    };
    // The three cards take different ways to a name. "Taro Yamada" is split with the family name
    // last, "山田 太郎" with the family name first, and the third has a given name of its own in field
    // 52, so its full name is not split.
    const std::vector<ActionInfoScanPtr> cards{
        card("CARD-1", {{"4", "Taro Yamada"}, {"1", "Example Works"}}, {jpegs[0], jpegs[1]}),
        card("CARD-2", {{"4", QString::fromUtf8("山田 太郎")}}, {jpegs[2]}),
        card("CARD-3", {{"4", "Hanako Suzuki"}, {"52", "Hanako"}, {"7", 42}}, {jpegs[2]})};

    // The recognised given name alone keeps the others empty and the full name unsplit; a field that
    // is no text is skipped.
    const QVariantMap third = ContactFileHandler::getContactDic(*cards[2]);
    EXPECT_EQ(third.value("name_compo_sei"), QString());
    EXPECT_EQ(third.value("name_compo_mei"), "Hanako");
    EXPECT_FALSE(third.contains("phone"));
    EXPECT_EQ(third.value("register_Date").typeId(), QMetaType::QDateTime);

    // With only CardDataPassApp set, the other options at their defaults give one vCard per card,
    // named after the content identifier and placed in the folder passed in.
    CardDataOption vcard;
    vcard.CardDataPassApp = 1;
    const auto dic = ExtFileHander::createSDKResultDicInfo({}, cards, sdk, vcard, ExtType::SDKAppExt);
    ASSERT_TRUE(dic);
    const QStringList files = dic->value("CARDFILES").toStringList();
    EXPECT_EQ(files, QStringList({sdk + "/CARD-1.vcf", sdk + "/CARD-2.vcf", sdk + "/CARD-3.vcf"}));
    EXPECT_EQ(dic->value("CONTENTS").toMap().value("CardDataArray").toStringList(), files);
    // Prints one line per file: family name, given name and number of photos, with 0 for a card
    // that has none. A file that vobject cannot parse raises an error, so python ends with a
    // non-zero code and the ASSERT below stops the test.
    const char* script = "import sys, vobject\n"
                         "for p in sys.argv[1:]:\n"
                         "    c = vobject.readOne(open(p, encoding='utf-8').read())\n"
                         "    print(c.n.value.family + '|' + c.n.value.given + '|' + "
                         "str(len(c.contents.get('photo', []))))\n";
    QByteArray out;
    ASSERT_EQ(run("/usr/bin/python3", QStringList{"-c", script} + files, &out), 0);
    // The photo counts 2, 1 and 1 are the pages given to each card. The third line has an empty
    // family name because only the given name was recognised separately.
    EXPECT_EQ(QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts),
              QStringList({"Yamada|Taro|2", QString::fromUtf8("山田|太郎|1"), "|Hanako|1"}));

    // Handed to a plain application: one file per card in a new hand-over folder, none for a format
    // that is no contact format, and then no folder is left.
    const QDir base(ExtFileHander::resultFileBaseFolder());
    const qsizetype before = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    QString handOver;
    const auto handed = ExtFileHander::createExtDataFile_Scan(cards, ExportFormat::contentXML, &handOver);
    ASSERT_TRUE(handed);
    EXPECT_EQ(*handed,
              QStringList({handOver + "/CARD-1.xml", handOver + "/CARD-2.xml", handOver + "/CARD-3.xml"}));
    EXPECT_FALSE(ExtFileHander::createExtDataFile_Scan(cards, ExportFormat::PDF));
    // Two calls were made but one folder was added: it belongs to the XML hand-over, whose path
    // came back through the last argument.
    EXPECT_EQ(base.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), before + 1);

    // Contact XML: one file for all cards, or one per card.
    struct Case {
        int64_t option;
        QStringList names;
    } cases[] = {{0, {"CARD-1.xml"}}, {1, {"CARD-1.xml", "CARD-2.xml", "CARD-3.xml"}}};
    for (const Case& c : cases) {
        // A new folder for each case, so that files written for the first option cannot influence
        // the names given under the second.
        const QString folder = QString::fromStdString(qv::testing::makeTempDir("xml"));
        CardDataOption xml;
        xml.CardDataPassApp = 1;
        xml.CardDataFileFormat = 1;
        xml.CardDataFileOption = c.option;
        const auto made = ExtFileHander::createSDKResultDicInfo({}, cards, folder, xml, ExtType::SDKAppExt);
        ASSERT_TRUE(made);
        QStringList names;
        for (const QString& f : made->value("CARDFILES").toStringList()) {
            names << QFileInfo(f).fileName();
            // xmllint with --noout checks that the file is well formed; it is not held against a
            // schema here.
            EXPECT_EQ(run("xmllint", {"--noout", f}), 0) << f.toStdString();
        }
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(Layouts, TheAccountingServiceGetsTheReceiptFieldsOfEachDocument) {
    // Empty fields leave the extract result unset and do not store an empty one, so R-3 stands for
    // a receipt on which nothing was recognised.
    auto receipt = [&](const QString& id, const QVariantMap& fields) {
        auto r = record(id, 3, 2, {jpegs[0]}, 2, QStringLiteral("Receipt"));
        r->_isInVoice = 1;
        if (!fields.isEmpty()) r->_extractResult = QVariantMap{{"metaDataInfo", fields}};
        return r;
    };
    // R-1 holds usable text for each field except the due date, where 21 to 23 spell 30 February
    // 2026. R-2 has text that is not a plain number: "30 days" leads to empty terms and "about 3"
    // to an amount of 0.0.
    const std::vector<ActionInfoScanPtr> records{receipt("R-1", {{"1", "Corner Shop"},
                                                                 {"18", "B-77"},
                                                                 {"24", "30"},
                                                                 {"9", "1234.5"},
                                                                 {"5", "Cash"},
                                                                 {"2", "2026"},
                                                                 {"3", "3"},
                                                                 {"4", "9"},
                                                                 {"21", "2026"},
                                                                 {"22", "2"},
                                                                 {"23", "30"}}),
                                                 receipt("R-2", {{"24", "30 days"}, {"9", "about 3"}}),
                                                 receipt("R-3", {})};
    const auto dic =
        ExtFileHander::createQBOResultDicInfo({{"INFO", QVariantMap{{"ProfileID", "P-2"}}}}, records);
    ASSERT_TRUE(dic);
    const QVariantList data = contentsData(*dic);
    ASSERT_EQ(data.size(), 3);
    const QVariantMap full = data[0].toMap(), odd = data[1].toMap(), none = data[2].toMap();
    EXPECT_EQ(full.value("Vendor"), "Corner Shop");
    EXPECT_EQ(full.value("Terms"), "30");
    EXPECT_EQ(full.value("Amount").typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(full.value("Amount").toDouble(), 1234.5);
    EXPECT_EQ(full.value("BillDate").toDateTime(), QDateTime(QDate(2026, 3, 9), QTime(0, 0)));
    EXPECT_FALSE(full.contains("DueDate")) << "30 February is no day";
    EXPECT_EQ(odd.value("Terms"), QString());
    EXPECT_EQ(odd.value("Amount").toDouble(), 0.0);
    // With nothing recognised the amount is an integer and not a double. The vendor is still
    // written, as an empty string, while the bill date is left out altogether.
    EXPECT_EQ(none.value("Amount").typeId(), QMetaType::LongLong);
    EXPECT_EQ(none.value("Vendor"), QString());
    EXPECT_FALSE(none.contains("BillDate"));
    EXPECT_EQ(dic->value("Application"), "Ledger");

    const QString folder = QString::fromStdString(qv::testing::makeTempDir("qbo"));
    const auto written = ExtFileHander::writeExtResultFile(folder, *dic);
    ASSERT_TRUE(written);
    // Dates are masked in this comparison, which is why the bill date is checked by value above.
    expectGolden(*written, "qbo-scan", true);
}

TEST_F(Layouts, TheAccountingServiceRenamesOnlyItsHandOversOwnFiles) {
    const QString folder = QString::fromStdString(qv::testing::makeTempDir("named"));
    const QString a = folder + "/a.pdf", b = folder + "/b.jpg", other = folder + "/other.pdf";
    // All four are copies of the PDF, b.jpg too, since only names matter here. Receipt_004.pdf
    // already uses a serial of the requested title but does not belong to the hand-over.
    for (const QString& f : {a, b, other, folder + "/Receipt_004.pdf"})
        ASSERT_TRUE(QFile::copy(pdf, f));
    ASSERT_EQ(
        ::symlink(QFile::encodeName(other).constData(), QFile::encodeName(folder + "/link.pdf").constData()),
        0);
    // The link is listed as one of the hand-over's own files, so its refusal below can only come
    // from its being a link. The file other.pdf exists in the same folder but is not listed.
    const QStringList own{a, b, folder + "/link.pdf"};

    // A request without usable identifiers is answered with the error code alone; one refused for
    // its files also returns its content identifier and paths unchanged. The path through ".."
    // leads back to a.pdf, which belongs to the hand-over, yet it is refused for the way it is
    // written.
    struct Case {
        const char* what;
        QVariantMap request;
        QVariantMap answer;
    } refused[] = {
        {"no content id", {{"FilePath", QStringList{a}}, {"Title", "Receipt"}}, {{"ERROR_CODE", 1}}},
        {"a title that is no text",
         {{"FilePath", QStringList{a}}, {"Title", 5}, {"ContentID", "C"}},
         {{"ERROR_CODE", 1}}},
        {"a file of no hand-over",
         {{"FilePath", QStringList{a, other}}, {"Title", "Receipt"}, {"ContentID", "C"}},
         {{"ContentID", "C"}, {"FilePath", QStringList{a, other}}, {"ERROR_CODE", 1}}},
        {"a way out of the folder",
         {{"FilePath", QStringList{folder + "/../" + QFileInfo(folder).fileName() + "/a.pdf"}},
          {"Title", "Receipt"},
          {"ContentID", "C"}},
         {{"ContentID", "C"},
          {"FilePath", QStringList{folder + "/../" + QFileInfo(folder).fileName() + "/a.pdf"}},
          {"ERROR_CODE", 1}}},
        {"a symbolic link",
         {{"FilePath", QStringList{folder + "/link.pdf"}}, {"Title", "Receipt"}, {"ContentID", "C"}},
         {{"ContentID", "C"}, {"FilePath", QStringList{folder + "/link.pdf"}}, {"ERROR_CODE", 1}}},
    };
    for (const Case& c : refused) {
        QVariantMap answer = ExtFileHander::qboBridgeFileAnswer(c.request, own);
        EXPECT_EQ(answer.value("ERROR_CODE").toInt(), c.answer.value("ERROR_CODE").toInt()) << c.what;
        // Comparing the keys shows which of the two kinds of refusal was given, which the error
        // code cannot tell, as it is 1 for both.
        EXPECT_EQ(answer.keys(), c.answer.keys()) << c.what;
        EXPECT_EQ(answer.value("FilePath").toStringList(), c.answer.value("FilePath").toStringList())
            << c.what;
    }
    EXPECT_EQ(ExtFileHander::qboBridgeFileAnswer(std::nullopt, own),
              QVariantMap({{"ERROR_CODE", qint64(1)}}));
    // Looked at after all the refusals and before the accepted request. One refused list began
    // with a.pdf, which was allowed, so this also shows that a list is refused as a whole before
    // its first file is renamed. Sorting by code unit puts the capital R first.
    QStringList untouched = QDir(folder).entryList(QDir::Files | QDir::System);
    untouched.sort();
    EXPECT_EQ(untouched, QStringList({"Receipt_004.pdf", "a.pdf", "b.jpg", "link.pdf", "other.pdf"}));

    // Numbered after the highest serial in use; the old names go.
    const QVariantMap answer = ExtFileHander::qboBridgeFileAnswer(
        QVariantMap{{"FilePath", QStringList{a, b}}, {"Title", "Receipt"}, {"ContentID", "C-9"}}, own);
    // The highest serial in use is 004, so the PDF becomes 005 and the JPEG 006: one series runs
    // across both extensions, and each file keeps its own. The paths come back in the order of the
    // request.
    EXPECT_EQ(answer.value("ERROR_CODE").toInt(), 0);
    EXPECT_EQ(answer.value("ContentID"), "C-9");
    EXPECT_EQ(answer.value("FilePath").toStringList(),
              QStringList({folder + "/Receipt_005.pdf", folder + "/Receipt_006.jpg"}));
    QStringList after = QDir(folder).entryList(QDir::Files | QDir::System);
    after.sort();
    EXPECT_EQ(after, QStringList(
                         {"Receipt_004.pdf", "Receipt_005.pdf", "Receipt_006.jpg", "link.pdf", "other.pdf"}));
}

TEST_F(Layouts, OfficeHelpersGetTheirSettingsAndLaunchModeFromTheScan) {
    const QString word = QString(qv::kSuitePrefix) + ".WordBridge";
    auto r1 = record("O-1", 1, 1, {pdf}, 2);
    auto r2 = record("O-2", 1, 1, {pdf}, 2);
    // Only the second record carries a reservation, so BAIMode would turn true if any record but
    // the first were looked at.
    r2->_reservationId = QStringLiteral("reserved");
    // Two profiles share the identifier; only the second has settings for the helper.
    const QString prefs = QString::fromStdString(qv::paths::preferencesDir()) + '/' + qv::kSuitePrefix +
                          ".QuvindraDazuSetting.plist";
    QDir().mkpath(QFileInfo(prefs).path());
    qv::plist::writePlist(
        prefs,
        QVariantMap{
            {"Profiles", QVariantList{QVariantMap{{"ProfileID", "P-3"}},
                                      QVariantMap{{"ProfileID", "P-3"},
                                                  {"Extension App Settings",
                                                   QVariantMap{{word, QVariantMap{{"Layout", "Flow"}}}}}}}}},
        qv::plist::Format::Xml);
    // The other source of settings, with "Menu" where the profile has "Flow", so that the value of
    // Layout tells which of the two was read.
    qv::Defaults(QString(qv::kSuitePrefix) + ".QuvindraDazuNewQMSetting")
        .setValue("Zereverer Settings", QVariantMap{{"Extension App Settings",
                                                     QVariantMap{{word, QVariantMap{{"Layout", "Menu"}}}}}});

    const QVariantMap results{{"INFO", QVariantMap{{"ProfileID", "P-3"}}}};
    const auto afterScan = ExtFileHander::createSTWEPResultDicInfoScan(results, {r1, r2}, word, false);
    ASSERT_TRUE(afterScan);
    const QString folder = QString::fromStdString(qv::testing::makeTempDir("office"));
    const auto written = ExtFileHander::writeExtResultFile(folder, *afterScan);
    ASSERT_TRUE(written);
    expectGolden(*written, "office-scan");

    // The last argument chooses the menu launch: no results are passed, the launch mode is 2 where
    // the call after a scan gives 4, and the settings come from the defaults written above.
    const auto fromMenu = ExtFileHander::createSTWEPResultDicInfoScan({}, {r1}, word, true);
    ASSERT_TRUE(fromMenu);
    EXPECT_EQ(fromMenu->value("LaunchMode").toInt(), 2);
    EXPECT_EQ(fromMenu->value("Quvindra Settings").toMap().value("Layout"), "Menu");
    EXPECT_EQ(afterScan->value("LaunchMode").toInt(), 4);
    EXPECT_EQ(afterScan->value("BAIMode").toBool(), false) << "only the first record counts";

    // This call takes no scan records, only file dictionaries, so there is no BAIMode to write. It
    // has a launch mode of its own, 6.
    const QVariantMap office =
        ExtFileHander::createSTWEPResultDicInfoOffice({}, {QVariantMap{{"File", "x"}}});
    EXPECT_EQ(office.value("LaunchMode").toInt(), 6);
    EXPECT_EQ(office.value("NotRegisterToDazu").toInt(), 1);
    EXPECT_FALSE(office.contains("BAIMode"));

    // Done last, because both records point to this one PDF and the earlier calls need it.
    QFile::remove(pdf);
    EXPECT_FALSE(ExtFileHander::createSTWEPResultDicInfoScan(results, {r1}, word, false));
}

} // namespace

TEST_F(Layouts, APartnerServiceGetsItsPagesWithThumbnailCopiesPerDocument) {
    const QString thumbs = QString::fromStdString(qv::testing::makeTempDir("thumbs"));
    // Gives each page one thumbnail, numbered upwards from the first number. The front image is
    // really copied; the back path names a file that does not exist, so the build has to go
    // through without it and no copy of it may turn up below.
    auto withThumbs = [&](ActionInfoScanPtr r, int64_t firstNumber) {
        int64_t n = firstNumber;
        for (const auto& page : *r->_scanData) {
            page->totalPages = 1;
            auto t = std::make_shared<ThumbnailData>();
            t->thumbnailImgPathFront = thumbs + QStringLiteral("/%1-%2.jpg").arg(r->_contentID).arg(n);
            QFile::copy(jpegs[0], t->thumbnailImgPathFront);
            t->thumbnailImgPathBack = thumbs + "/never-copied.jpg";
            t->pageNumFront = n++;
            page->thumbnailArray.push_back(t);
        }
        return r;
    };
    // Replaces the profile written by SetUp(), so the application and the password are gone from
    // it for this test.
    qv::plist::writePlist(profile, QVariantMap{{"Receipt Settings", QVariantMap{{"Escan", true}}}},
                          qv::plist::Format::Xml);
    const std::vector<ActionInfoScanPtr> records{withThumbs(record("ONE", 3, 2, {jpegs[0]}, 2), 3),
                                                 withThumbs(record("TWO", 1, 2, {jpegs[1], jpegs[2]}, 4), 1)};
    // The reservation sits on the second record, and BAIMode is expected to be true below: here a
    // later record counts too, unlike for the office helpers.
    records[1]->_reservationId = QStringLiteral("R-5");
    const QDir base(ExtFileHander::resultFileBaseFolder());
    // The names are kept and not just their number, because the new folders have to be opened
    // afterwards.
    const QStringList before = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const auto made = ExtFileHander::createIsvServiceExtFiles(records, {record("ORIG", 1, 1, {pdf}, 1)},
                                                              {{"ServiceType", 1}, {"Service", "upload"}});
    ASSERT_TRUE(made);
    ASSERT_EQ(made->size(), 1);
    expectPlistGolden(made->front(), QStringLiteral(QV_PLIST_GOLDEN_DIR) + "/isv-scan.xml",
                      {{scan, "@SCAN@"}, {thumbs, "@THUMBS@"}});
    // One folder per document and one for the result file; the copies named by page number for a
    // one-page document and by count otherwise.
    QStringList added = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& b : before)
        added.removeAll(b);
    ASSERT_EQ(added.size(), 3);
    // Each new folder is searched for both identifiers. A folder that does not exist lists no
    // files, so there is no need to know which folder belongs to which document. ONE has a single
    // thumbnail with page number 3 and gives 3.thumbnail.jpg; the two of TWO are counted as 1 and
    // 2.
    QStringList copies;
    for (const QString& folder : added)
        for (const char* id : {"ONE", "TWO"})
            for (const QString& f : QDir(base.filePath(folder) + '/' + id).entryList(QDir::Files))
                copies << QLatin1String(id) + '/' + f;
    copies.sort();
    EXPECT_EQ(copies, QStringList({"ONE/3.thumbnail.jpg", "TWO/1.thumbnail.jpg", "TWO/2.thumbnail.jpg"}));

    // Without service type 1: the pages alone, no thumbnail folders.
    const auto plain = ExtFileHander::createIsvServiceExtFiles(records, {}, {});
    ASSERT_TRUE(plain);
    const QVariantList entries = readMap(plain->front()).value("FilePathsAfterTAMARACK").toList();
    // One page from the first record and two from the second, in a single list.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].toMap().keys(), QStringList{"filePath"});
    EXPECT_TRUE(readMap(plain->front()).value("BAIMode").toBool());
    // The page belongs to the second record, yet no result file comes back at all, not even one
    // for the first.
    QFile::remove(jpegs[1]);
    EXPECT_FALSE(ExtFileHander::createIsvServiceExtFiles(records, {}, {}));
}

TEST_F(Layouts, ABrowserScansResultsAreLinkedIntoTheWebServiceFolderAndTakenBackOnFailure) {
    // The save folder is set but empty, which makes the call below create a hand-over folder and
    // write its path into the record. Without raw images, only the page files are placed.
    auto titled = [&](const QString& id, const QStringList& files) {
        auto r = record(id, 1, 2, files, 0, QStringLiteral("Invoice"));
        r->_scanMode = 3;
        r->_sdkSaveFolderPath = QString();
        return r;
    };
    const std::vector<ActionInfoScanPtr> records{titled("W-1", {jpegs[0], jpegs[1]}),
                                                 titled("W-2", {jpegs[2]})};
    ASSERT_EQ(ContentOperate::copyFileToSDKFolder(records), TskErr_OK);
    const QString folder = records[0]->_sdkSaveFolderPath.value_or(QString());
    EXPECT_TRUE(folder.startsWith(ExtFileHander::resultFileBaseFolder() + '/')) << "a fresh hand-over folder";
    EXPECT_EQ(records[1]->_sdkSaveFolderPath, QString()) << "only the first record names the folder";
    QStringList names;
    for (const auto& r : records)
        for (const auto& page : *r->_scanData) {
            names << QFileInfo(page->imgSDKPath).fileName();
            // Both sides are made canonical, since the temporary folder may be reached through a
            // symbolic link and the texts of the paths would then differ.
            EXPECT_EQ(QFileInfo(page->imgSDKPath).canonicalPath(), QFileInfo(folder).canonicalFilePath());
            EXPECT_NE(inodeOf(page->imgSDKPath), ino_t(0));
            EXPECT_EQ(inodeOf(page->imgSDKPath), inodeOf(page->imgPath)) << "a hard link";
        }
    // The serial runs on over both records: W-1 takes the plain title and 001, and W-2 goes on
    // with 002 although it is a record of its own with the same title.
    EXPECT_EQ(names, QStringList({"Invoice.jpg", "Invoice_001.jpg", "Invoice_002.jpg"}));

    // The connection failed: the placed files, the card file (the vCard before the XML) and the
    // result file go; the folder and the scanned files stay.
    for (const char* f : {"/W-1.vcf", "/W-1.xml", "/ExportResult.plist"})
        ASSERT_TRUE(qv::reg::testing::writeFile(folder + f, "x"));
    RollbackOperate::rollbackCopyFileToSDKFolder(records, folder + "/ExportResult.plist");
    // The card file is named after the first record. At most one goes per rollback, the vCard if
    // there is one, so the XML file placed beside it is what remains.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"W-1.xml"});
    // The placed files were hard links, so removing them takes away one name each and leaves the
    // data under the scanned name.
    for (const QString& j : jpegs)
        EXPECT_TRUE(QFileInfo::exists(j));

    // A folder that is not there or may not be written: nothing is placed.
    struct Case {
        const char* what;
        QString folder;
        TaskError code;
    } refused[] = {{"a missing folder", sdk + "/gone", TskErr_FolderNotFound},
                   {"a folder that may not be written", sdk + "/locked", TskErr_FolderAccessError}};
    QDir().mkpath(sdk + "/locked");
    QFile::setPermissions(sdk + "/locked", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    for (const Case& c : refused) {
        if (c.code == TskErr_FolderAccessError && ::geteuid() == 0)
            continue; // every folder is writable to root
        auto r = titled("W-3", {jpegs[0]});
        r->_sdkSaveFolderPath = c.folder;
        EXPECT_EQ(ContentOperate::copyFileToSDKFolder({r}), c.code) << c.what;
        // After a refusal the path still ends in the scanned name, "Page 1.jpg", where a placed
        // file would have been called "Invoice.jpg".
        EXPECT_TRUE(r->_scanData->front()->imgSDKPath.endsWith("/" + QFileInfo(jpegs[0]).fileName()))
            << c.what;
    }
    EXPECT_EQ(ContentOperate::copyFileToSDKFolder({}), TskErr_InvalidParam);
}

TEST_F(Layouts, TheFolderPlugInNumbersEachFileAfterTheNamesInItsLastFolder) {
    const QString dest = QString::fromStdString(qv::testing::makeTempDir("destination"));
    // One character is enough as content, since only the names in this folder decide the numbers.
    for (const char* f : {"/Garden_006.jpg", "/Garden_007.pdf", "/invoice01.pdf"})
        ASSERT_TRUE(qv::reg::testing::writeFile(dest + f, "x"));
    const QString prefs = QString::fromStdString(qv::paths::preferencesDir()) + '/' + qv::kSecondPrefix +
                          ".Quvindra.DirSavePlugin.plist";
    QDir().mkpath(QFileInfo(prefs).path());
    qv::plist::writePlist(prefs,
                          QVariantMap{{"P-4", QVariantMap{{"STFLocalFolderHistory", QStringList{dest}}}}},
                          qv::plist::Format::Xml);
    // The save folder is the scan folder and differs from the plug-in's last folder. That
    // difference is what leads to new names; the end of the test makes the two equal.
    auto unregistered = [&](ActionInfoScanPtr r) {
        r->_notRegisterToDazu = 1;
        r->_saveFolderPath = scan;
        return r;
    };
    auto custom = unregistered(record("U-3", 1, 1, {pdf}, 2, QStringLiteral("INVOICE")));
    // Asks for two digits set directly after the title: INVOICE01, where the other records get an
    // underscore and three digits.
    custom->_customFigure = 2;
    const std::vector<ActionInfoScanPtr> records{
        unregistered(record("U-1", 1, 1, {pdf}, 2, QStringLiteral("Garden"))),
        unregistered(record("U-2", 4, 3, {jpegs[0], jpegs[1], jpegs[2]}, 6, QStringLiteral("Garden"))),
        custom};
    records[1]->_photoDate = QStringLiteral("20260309");
    const QVariantMap results{{"INFO", QVariantMap{{"ProfileID", "P-4"}}}};
    const auto dic = ExtFileHander::createSTFNotRegResultDicInfo(results, records);
    ASSERT_TRUE(dic);
    const QString folder = QString::fromStdString(qv::testing::makeTempDir("stf"));
    const auto written = ExtFileHander::writeExtResultFile(folder, *dic);
    ASSERT_TRUE(written);
    expectGolden(*written, "stf-scan", true);
    // One entry per file and not per record: the three records give five. Garden_007 is a PDF, yet
    // the JPEGs count on from it as well. U-1 takes 008 and U-2 goes on with 009 to 011, so names
    // given earlier in the same build count as used although no such files exist yet.
    QStringList names;
    for (const QVariant& c : contentsData(*dic))
        names << c.toMap().value("DisplayName").toString();
    // On a volume that ignores case "invoice01" is taken for "INVOICE01" as well.
    const QString custom2 = checkIsSystemCaseSensitive(dest) ? "INVOICE01" : "INVOICE02";
    EXPECT_EQ(names, QStringList({"Garden_008", "Garden_009", "Garden_010", "Garden_011", custom2}));
    EXPECT_EQ(dic->value("FILES").toList().size(), 5);
    expectFilesOpen(dic->value("FILES").toStringList());

    // Saved into the folder the plug-in used last: the files keep their names. A file that went
    // missing ends the build.
    for (const auto& r : records)
        r->_saveFolderPath = dest;
    const auto same = ExtFileHander::createSTFNotRegResultDicInfo(results, records);
    ASSERT_TRUE(same);
    // Entry 1 is the first JPEG of the second record. Its name is that of the scanned file and not
    // its title, Garden.
    EXPECT_EQ(contentsData(*same).value(1).toMap().value("DisplayName"), "Page 1");
    QFile::remove(jpegs[2]);
    EXPECT_FALSE(ExtFileHander::createSTFNotRegResultDicInfo(results, records));
}

TEST_F(Layouts, AnOverlongNameIsCutByWholeCharactersUntilItFits) {
    const QString dest = QString::fromStdString(qv::testing::makeTempDir("long"));
    const QString prefs = QString::fromStdString(qv::paths::preferencesDir()) + '/' + qv::kSecondPrefix +
                          ".Quvindra.DirSavePlugin.plist";
    QDir().mkpath(QFileInfo(prefs).path());
    qv::plist::writePlist(prefs,
                          QVariantMap{{"P-5", QVariantMap{{"STFLocalFolderHistory", QStringList{dest}}}}},
                          qv::plist::Format::Xml);
    // 150 characters of two decomposed units each: 300 units, more than a name may hold.
    const QString title = QString(150, QChar(0x00E9));
    auto r = record("L-1", 1, 1, {pdf}, 2, title);
    r->_notRegisterToDazu = 1;
    r->_saveFolderPath = scan;
    r->_customFigure = 3;
    const auto dic =
        ExtFileHander::createSTFNotRegResultDicInfo({{"INFO", QVariantMap{{"ProfileID", "P-5"}}}}, {r});
    ASSERT_TRUE(dic);
    // The extension is added before measuring, because it counts towards the length of the file
    // name too.
    const QString name = contentsData(*dic).value(0).toMap().value("DisplayName").toString() + ".pdf";
    EXPECT_LE(name.normalized(QString::NormalizationForm_D).size(), 255);
    // Guards against cutting too much: 255 units less the four of ".pdf" leave 251, room for up to
    // 125 letters of two units, so even with a few digits more than 100 must remain.
    EXPECT_GT(name.size(), 100);
    // If the cut had left letters in two parts, composing them again would give a different text.
    EXPECT_EQ(name.normalized(QString::NormalizationForm_C), name) << "no character is split";
}

TEST_F(Layouts, TheSendToHomeProgramGetsEachScanAsOneContentWithItsStoredFactsAndTheOptionLists) {
    // The first record takes its content identifier from this stored receipt, so its facts can be
    // found in the store; H-NEW stands for a scan the store does not know.
    const auto& storedReceipt = stored("Receipt", 1);
    auto known =
        record(storedReceipt.contentId, 3, 2, {jpegs[0], jpegs[1], jpegs[2]}, 6, QStringLiteral("Lunch"));
    known->_title2 = QStringLiteral("Noon");
    const std::vector<ActionInfoScanPtr> records{known,
                                                 record("H-NEW", 1, 1, {pdf}, 2, QStringLiteral("Minutes"))};
    const auto dic = ExtFileHander::createQVDazuResultDicInfo({{"category", QVariantList{"kept"}}}, records);
    ASSERT_TRUE(dic);
    const QString folder = QString::fromStdString(qv::testing::makeTempDir("home"));
    const auto written = ExtFileHander::writeExtResultFile(folder, *dic);
    ASSERT_TRUE(written);
    // The store's identifier and the stored content's are made afresh with each library.
    const QString objectId = storedReceipt.objectId;
    const QString store = objectId.left(objectId.indexOf('/', QStringLiteral("x-qvstore://").size()));
    expectPlistGolden(
        *written, QStringLiteral(QV_PLIST_GOLDEN_DIR) + "/home-scan.xml",
        {{scan, "@SCAN@"}, {store, "x-qvstore://@STORE@"}, {storedReceipt.contentId, "@RECEIPT@"}}, true);

    const QVariantList data = contentsData(*dic);
    ASSERT_EQ(data.size(), 2);
    const QVariantMap receipt = data[0].toMap(), unknown = data[1].toMap();
    // The three images stay together as three file entries of one content, so two records give two
    // contents, unlike the folder plug-in's one content per file.
    EXPECT_EQ(receipt.value("FileDataArray").toList().size(), 3);
    EXPECT_EQ(receipt.value("TotalPageCount").toInt(), 3);
    EXPECT_FALSE(receipt.contains("Title1"));
    EXPECT_EQ(receipt.value("Title2"), "Noon");
    // Checked by value because dates are masked in the golden comparison above. The date must come
    // from the store and not from the moment of building.
    EXPECT_EQ(receipt.value("ScanDate").toDateTime(), storedReceipt.createDate) << "the stored scan date";
    EXPECT_TRUE(receipt.contains("ReceiptInfo"));
    EXPECT_FALSE(unknown.contains("ReceiptInfo"));
    EXPECT_EQ(unknown.value("FileDataArray").toList().value(0).toMap().value("Password"), QString(kSealed));
}
