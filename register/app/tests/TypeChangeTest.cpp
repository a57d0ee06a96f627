// The real QvhRegister changing the document type of contents of a small real library for the home
// application (a scripted bus peer sending the type-change requests): the new contents read from
// the store file (sqlite3) and the disk (qpdf, cmp), the old ones kept or gone as the batch ends.
#include "EngineProcess.h"

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/LibraryFixture.h"

#include "OcrResultStore/OcrResultStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qv::xpc;
using qv::reg::testing::Engine;
using qv::reg::testing::homeApplication;
using qv::reg::testing::messagesFile;
using qv::reg::testing::run;
using qv::reg::testing::sqlRows;
using qv::reg::testing::treeHash;
using qv::reg::testing::UserHome;
using qv::reg::testing::withAction;
using qv::testing::BusPeer;
using qv::testing::waitUntil;

namespace {

// Each test gets its own home, library and engine process. Members are destroyed in reverse order
// of declaration, so the engine goes before the home it works in; keep it declared last.
class TypeChange : public ::testing::Test {
protected:
    UserHome user;
    // The library as it stood before any change. The ids and paths here stay the old ones after a
    // batch, which is what the tests compare the store and the disk with.
    std::vector<qv::testing::LibraryContent> contents;
    QString library, work;
    std::unique_ptr<Engine> engine;

    // A fatal failure here makes gtest skip the test body, so the tests can rely on a filled
    // contents list and a serving engine.
    void SetUp() override {
        QString error;
        auto fixture = qv::testing::LibraryFixture::make(user.suite, &error);
        ASSERT_TRUE(fixture) << error.toStdString();
        // What the tests need is copied out before the fixture object is dropped below.
        contents = fixture->contents();
        library = fixture->libraryFolder();
        work = QString::fromStdString(qv::testing::makeTempDir("typechange-results"));
        fixture.reset(); // the engine is the store's one writer
        engine = std::make_unique<Engine>(user);
        ASSERT_TRUE(engine->serving());
    }
    // Returns a reference into contents, valid for the whole test because the vector isn't altered
    // after SetUp. An unknown title records a failure and yields the first content, so the caller
    // still holds a usable reference; contents must not be empty.
    const qv::testing::LibraryContent& byTitle(const QString& title) const {
        for (const auto& c : contents)
            if (c.title == title) return c;
        ADD_FAILURE() << "no fixture content " << title.toStdString();
        return contents.front();
    }
    // Writes the text as UTF-8 to a new file and returns its path. The counter is static and runs
    // on across calls, so two results don't share a name. The file is closed as f goes out of
    // scope, before the path can reach a request.
    QString textResult(const QString& text) const {
        static int n = 0;
        const QString path = work + QString("/text-%1.txt").arg(++n);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    }
    // Builds a request without new page images (HasRawFile false), so the engine has to work from
    // the old content's file. OCRResultTextFile is left out altogether, not sent empty, when no
    // text file is given.
    static QVariantMap change(const QString& session, const QString& contentID, int type,
                              qint64 resultType = 0, const QString& textFile = {}) {
        QVariantMap m{{"ACTION", "TYPE_CHANGE"}, {"SESSIONID", session},
                      {"ContentID", contentID},  {"ContentType", type},
                      {"ScanFormat", 1},         {"OcrLanguage", 1},
                      {"HasRawFile", false},     {"OCRResultType", resultType}};
        if (!textFile.isEmpty()) m.insert("OCRResultTextFile", textFile);
        return m;
    }
    // Closes a batch. The count is the number of change requests sent under the session, not of
    // old contents: three requests for one content count as three.
    static QVariantMap endMarker(const QString& session, int count) {
        return {{"ACTION", "TYPE_CHANGE"},
                {"SESSIONID", session},
                {"LastContent", true},
                {"ContentCount", count}};
    }
    std::unique_ptr<BusPeer> home(const QVariantList& messages, const QStringList& rules = {}) {
        return homeApplication(messages, rules);
    }
    // Polls the peer's records for up to 60 seconds. On a timeout it returns what it has, and it
    // can also return more than count, so callers check the size themselves. An action that must
    // be absent is read with withAction instead, without waiting.
    static QVariantList waitFor(BusPeer& peer, const QString& action, int count = 1) {
        QVariantList found;
        waitUntil(
            [&] {
                found = withAction(peer.records(), action);
                return found.size() >= count;
            },
            60000);
        return found;
    }
    // A page entry of a change with new page images: the page file, its raw sheets (front and
    // back paths, sheet number), thumbnails (front path and page), crop and book files.
    struct Page {
        QString image;
        // An empty path stands for a side the sheet does not have.
        QList<std::tuple<QString, QString, int>> sheets;
        QList<std::pair<QString, int>> thumbnails;
        QStringList crops, books;
    };
    // A file of the home application's working folder with its own bytes.
    QString workFile(const QString& name, const QByteArray& bytes = {}) const {
        // Without bytes the file holds its own name, so files with different names differ in
        // content too. Passing an empty array has the same effect, so this helper cannot make an
        // empty file.
        const QString path = work + "/session/" + name;
        EXPECT_TRUE(qv::reg::testing::writeFile(path, bytes.isEmpty() ? name.toUtf8() : bytes));
        return path;
    }
    // Gives the request a page file of its own in the working folder, so that the new content's
    // source is not the old content's file in the library.
    QString copyToWork(const QString& from, const QString& name) const {
        QFile f(from);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << from.toStdString();
        return workFile(name, f.readAll());
    }
    // Builds a request with new page images (HasRawFile true). It writes two numbered property
    // lists for the request and then turns each Page into one ScanDataArray entry. Nothing checks
    // that the paths in pages exist, which the test of failing page entries relies on.
    QVariantMap rawChange(const QString& session, const qv::testing::LibraryContent& old, int type,
                          int language, const QList<Page>& pages, qint64 receiptType = 0) const {
        static int n = 0;
        ++n;
        const QString profile = work + QString("/session/profile-%1.plist").arg(n);
        qv::plist::writePlist(profile, QVariantMap{{"Document Settings", QVariantMap{{"Resolution", 300}}}},
                              qv::plist::Format::Xml);
        // The kind of receipt travels in this file here, whereas change() passes it directly as
        // OCRResultType.
        const QString result = work + QString("/session/result-%1.plist").arg(n);
        qv::plist::writePlist(result, QVariantMap{{"ReceiptType", receiptType}}, qv::plist::Format::Xml);
        QVariantList data;
        for (const Page& p : pages) {
            QVariantList sheets, thumbs, crops, books;
            // The page numbers are 1 and 2 for every sheet. The stored raw names the tests expect,
            // such as 3-1.raw, therefore have to come from the sheet number and the side.
            for (const auto& [front, back, sheet] : p.sheets)
                sheets << QVariantMap{{"RawImgPathFront", front},
                                      {"RawImgPathBack", back},
                                      {"RawSheetNum", sheet},
                                      {"PageNumFront", 1},
                                      {"PageNumBack", 2}};
            for (const auto& [path, page] : p.thumbnails)
                thumbs << QVariantMap{{"ThumbnailImgPathFront", path},
                                      {"ThumbnailImgPathBack", QString()},
                                      {"PageNumFront", page},
                                      {"PageNumBack", 0}};
            for (const QString& c : p.crops)
                crops << QVariantMap{{"CropPath", c}};
            for (const QString& b : p.books)
                books << QVariantMap{{"BookPath", b}};
            data << QVariantMap{{"ImgPath", p.image},     {"TotalPage", 1},
                                {"RawDataArray", sheets}, {"ThumbnailArray", thumbs},
                                {"CropDataArray", crops}, {"BookDataArray", books}};
        }
        // SaveFolderPath is the old file's folder, so the new file is expected beside it. More
        // than one page sets ScanFormat to 3, and the collection made from two pages is later read
        // back with fileType 3.
        return {{"ACTION", "TYPE_CHANGE"},
                {"SESSIONID", session},
                {"ContentID", old.contentId},
                {"ContentType", type},
                {"ScanFormat", pages.size() > 1 ? 3 : 1},
                {"OcrLanguage", language},
                {"HasRawFile", true},
                {"SaveFolderPath", QFileInfo(old.fullPath).path()},
                {"WorkingPath", work + "/session"},
                {"ProfileSetting", profile},
                {"ContentFilePath", result},
                {"ScanDataArray", data}};
    }
    // Companions lie under the first two characters of the content id, then the id itself. A
    // missing folder gives an empty list. The order is by name, so 3-1.raw and 3-2.raw come before
    // 3.raw, because '-' sorts before '.'.
    QStringList managed(const QString& contentID, const char* folder) const {
        return QDir(user.suite + "/Managed/Content/" + folder + "/" + contentID.left(2) + "/" + contentID)
            .entryList(QDir::Files, QDir::Name);
    }
    QString storePath() const { return user.store; }
    QStringList sql(const QString& statement) const { return sqlRows(user.store, statement); }
    // Gives an empty string when no record has the id.
    QString entOf(const QString& contentID) const {
        return sql("SELECT Z_ENT FROM Content WHERE contentId = '" + contentID + "'").value(0);
    }
    // The main records of a title, oldest first:
    // "contentId|Z_ENT|fileName|processStatus|ocrLanguage|invoice".
    QStringList recordsTitled(const QString& title) const {
        // The docCollection condition leaves out the page records of a collection. The ifnull
        // calls matter because joining NULL with || makes the whole result NULL, which would lose
        // the other fields of the row.
        return sql(
            "SELECT contentId || '|' || Z_ENT || '|' || ifnull(fileName, '') || '|' || processStatus || "
            "'|' || ifnull(ocrLanguage, '') || '|' || reserveInteger0 FROM Content WHERE title = '" +
            title + "' AND docCollection IS NULL ORDER BY Z_PK");
    }
    // The content table as a change leaves it or not (the recognition state aside: the engine takes
    // up at its start the recognition the fixture left under way).
    QStringList contentRows() const {
        // Z_PK is part of the row, so a content deleted and inserted again under a new key counts
        // as changed even if all else is equal.
        return sql(
            "SELECT Z_PK, Z_ENT, contentId, fileName, title, reserveInteger0, ifnull(contentFolder, '') "
            "FROM Content ORDER BY Z_PK");
    }
};

} // namespace

TEST_F(TypeChange, EachContentBecomesItsNewKindAndTheOldGoesWhenTheBatchEnds) {
    // The entity numbers are read from the store before the batch, because these four records are
    // themselves replaced by it.
    const QString receiptEnt = entOf(byTitle("Bakery").contentId);
    const QString cardEnt = entOf(byTitle("Card of a supplier").contentId);
    const QString documentEnt = entOf(byTitle("Lease renewal").contentId);
    const QString photoEnt = entOf(byTitle("Garden in March").contentId);
    struct Row {
        const char* title;
        int type;
        qint64 resultType;
        QString ent;
        const char* invoice; // the receipt's invoice flag as stored
        // Each request sends OcrLanguage 1, yet the content that becomes a photo is expected to be
        // stored with 9999.
        const char* language;
    };
    // The entity column shows what the type numbers mean: 1 gives a document, 2 a card, 3 a
    // receipt and 4 a photo. Of the two receipts, result type 1 sets the invoice flag and 2 leaves
    // it at 0.
    const Row rows[] = {
        {"Lease renewal", 3, 1, receiptEnt, "1", "1"},
        {"Minutes of the spring meeting", 3, 2, receiptEnt, "0", "1"},
        {"Stationery shop", 2, 0, cardEnt, "0", "1"},
        {"Card of a supplier", 1, 0, documentEnt, "0", "1"},
        {"Garden in March", 1, 0, documentEnt, "0", "1"},
        {"Bakery", 4, -1, photoEnt, "0", "9999"},
    };
    QVariantList messages;
    // The rows that become documents are the ones sent with a recognised text.
    for (const Row& r : rows)
        messages << change("batch", byTitle(r.title).contentId, r.type, r.resultType,
                           r.type == 1 ? textResult("Recognised text") : QString());
    messages << endMarker("batch", int(std::size(rows)));
    auto peer = home(messages);
    // The old contents go when the batch ends, so the store and the disk are read after this
    // message.
    const QVariantList finished = waitFor(*peer, "TYPE_CHANGE_FINISHED");
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(withAction(peer->records(), "ACTION_SCAN_FILE_ADD").size(), qsizetype(std::size(rows)));
    EXPECT_TRUE(withAction(peer->records(), "TYPE_CHANGE_REGISTER_ERROR").isEmpty());
    // Results are expected in the order of the requests, so index i below belongs to rows[i].
    const QVariantList results = finished[0].toMap().value("Results").toList();
    ASSERT_EQ(results.size(), qsizetype(std::size(rows)));

    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        const auto& old = byTitle(r.title);
        SCOPED_TRACE(r.title);
        EXPECT_EQ(results[qsizetype(i)].toMap().value("NewContents").toList().size(), 1);
        EXPECT_TRUE(results[qsizetype(i)].toMap().contains("OldContent"));
        // The new content takes over the old title. Exactly one record therefore means that the
        // new one has come and the old one has gone; the different id then shows which of the two
        // is left.
        const QStringList now = recordsTitled(r.title);
        ASSERT_EQ(now.size(), 1) << now.join(' ').toStdString();
        const QStringList f = now[0].split('|');
        EXPECT_NE(f[0], old.contentId);
        EXPECT_EQ(f[1], r.ent);
        EXPECT_EQ(f[4], r.language);
        EXPECT_EQ(f[5], r.invoice);
        // The photo is left out of this check. The store gives the status as decimal text, so
        // 0x80000000 is compared as 2147483648.
        if (r.type != 4) {
            EXPECT_EQ(f[3], QString::number(0x80000000LL)) << "recognition is finished";
        }
        // The new file beside the old place, the old file gone; PDFs stay valid.
        const QString file = library + "/" + f[2];
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
        EXPECT_FALSE(QFileInfo::exists(old.fullPath)) << old.fullPath.toStdString();
        if (file.endsWith(".pdf")) {
            EXPECT_EQ(run("qpdf", {"--check", file}), 0);
        }
        EXPECT_EQ(sql("SELECT count(*) FROM Content WHERE contentId = '" + old.contentId + "'").value(0),
                  "0");
    }
    // The scan information is the new content's own; nothing is left in the journal or staging.
    EXPECT_EQ(sql("SELECT count(*) FROM QVH_FILE_JOURNAL").value(0), "0");
    // The staging folders' names begin with a dot, so QDir lists them only when Hidden is asked
    // for.
    EXPECT_TRUE(QDir(library).entryList({".qvstage-*"}, QDir::Hidden | QDir::Dirs).isEmpty());
}

// A result file of one block whose lines are (field type, text), as the image-processing server
// writes a card's or a receipt's recognition.
QString fieldsFile(const QString& path, const std::vector<std::pair<int, QString>>& lines) {
    std::vector<std::vector<wchar_t>> texts;
    std::vector<_OcrLineResults> records(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const QList<uint> ucs4 = lines[i].second.toUcs4();
        // toUcs4 gives one value per code point, so a character outside the basic plane takes one
        // element and not a surrogate pair.
        texts.emplace_back(ucs4.begin(), ucs4.end());
        // The text pointer carries no length, so the string ends with a zero.
        texts.back().push_back(0);
        records[i].type = lines[i].first;
        // The pointer stays good when texts grows later: moving an inner vector keeps its heap
        // buffer. This would not hold for std::wstring, whose short strings live inside the object
        // that moves.
        records[i].text = texts.back().data();
    }
    _OcrBlockResults block{};
    block.lineCount = int32_t(records.size());
    block.arrayLineResults = records.data();
    _OcrPageResults page{};
    page.blockCount = 1;
    page.arrayBlockResults = &block;
    EXPECT_EQ(SaveOCRResultFile(&page, QFile::encodeName(path).constData()), 0);
    return path;
}

TEST_F(TypeChange, ACardAndAReceiptWithoutRawDataGetTheirRecognisedFields) {
    // The engine finds the result-file library in the suite's lib folder; a sanitizer's loader looks
    // only where it is told.
    engine.reset();
    QProcessEnvironment libraries;
    libraries.insert("QV_LIBRARY_DIR", QV_RESULT_LIBRARY_DIR);
    // make_unique starts the new engine before the assignment would drop an old one. The reset
    // above keeps two engines from running on the same store.
    engine = std::make_unique<Engine>(user, libraries);
    ASSERT_TRUE(engine->serving());
    const auto& lease = byTitle("Lease renewal");
    const auto& minutes = byTitle("Minutes of the spring meeting");
    // Field types 9, 8 and 12 are expected in the columns amount, tax and receiptPhoneNumber.
    QVariantMap toReceipt = change("fields", lease.contentId, 3, 1);
    toReceipt.insert("OCRResultMetaFile",
                     fieldsFile(work + "/receipt.bin", {{9, "1,200"}, {8, "96"}, {12, "03-1234-5678"}}));
    // For a card, field types 1, 4 and 7 are expected in company, fullName and phoneNumber.
    QVariantMap toCard = change("fields", minutes.contentId, 2);
    toCard.insert(
        "OCRResultMetaFile",
        fieldsFile(work + "/card.bin", {{1, "Harbour Joinery"}, {4, "Ada Example"}, {7, "06-0000-0000"}}));
    auto peer = home({toReceipt, toCard, endMarker("fields", 2)});
    ASSERT_EQ(waitFor(*peer, "TYPE_CHANGE_FINISHED").size(), 1);
    // The amount keeps its value through its grouping separator.
    EXPECT_EQ(sql("SELECT amount || '|' || tax || '|' || receiptPhoneNumber FROM Content WHERE title = '" +
                  lease.title + "' AND docCollection IS NULL"),
              QStringList{"1200.0|96.0|03-1234-5678"});
    EXPECT_EQ(sql("SELECT company || '|' || fullName || '|' || phoneNumber FROM Content WHERE title = '" +
                  minutes.title + "' AND docCollection IS NULL"),
              QStringList{"Harbour Joinery|Ada Example|06-0000-0000"});
}

TEST_F(TypeChange, TheOldContentStaysUntilTheEndMarkerComes) {
    const auto& old = byTitle("Lease renewal");
    // This is just a path for now. The peer's rules for the added content run in order: the first
    // waits for this file, the second sends it to the engine. Until the file appears, the batch
    // stays open.
    const QString marker = work + "/end-marker.plist";
    // The home application sends the end marker only when the test lets it.
    auto peer =
        home({change("later", old.contentId, 3)},
             {QStringLiteral("ACTION_SCAN_FILE_ADD await %1").arg(marker),
              QStringLiteral("ACTION_SCAN_FILE_ADD sendfile %1 %2").arg(QVXPC_PROCESS_DBREGISTE, marker)});
    ASSERT_EQ(waitFor(*peer, "ACTION_SCAN_FILE_ADD").size(), 1);
    EXPECT_EQ(recordsTitled(old.title).size(), 2) << "old and new side by side";
    EXPECT_TRUE(QFileInfo::exists(old.fullPath));
    EXPECT_TRUE(withAction(peer->records(), "TYPE_CHANGE_FINISHED").isEmpty());

    // The message is written elsewhere and then renamed into place. Within one file system the
    // marker appears whole, so the waiting peer cannot pick up a half-written file.
    const QString staged = messagesFile({endMarker("later", 1)});
    ASSERT_TRUE(QFile::rename(staged, marker));
    ASSERT_EQ(waitFor(*peer, "TYPE_CHANGE_FINISHED").size(), 1);
    EXPECT_EQ(recordsTitled(old.title).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(old.fullPath));
}

// Both ways of taking back a batch are compared with the same starting state, so anything the
// cancelled batch left behind would show in the second half as well.
TEST_F(TypeChange, CancelAndErrorAnswerTakeBackEveryNewContentAndKeepTheOldOnes) {
    const QStringList storeBefore = contentRows();
    // The library and the managed companions: what a change writes (the engine's own notices aside).
    const auto disk = [&] { return treeHash(library, true) + treeHash(user.suite + "/Managed", true); };
    const QStringList diskBefore = disk();
    const QString a = byTitle("Lease renewal").contentId;
    const QString b = byTitle("Stationery shop").contentId;
    const QString c = byTitle("Garden in March").contentId;
    {
        // The home application cancels as soon as the first new content is announced: whatever
        // stood by then, and a change that finishes while the cancel waits, is taken back.
        const QString cancel =
            messagesFile({QVariantMap{{"ACTION", "TYPE_CHANGE_CANCEL"}, {"SESSIONID", "cancel"}}});
        // No end marker is sent, so the cancel is what ends this batch.
        auto peer = home(
            {change("cancel", a, 3), change("cancel", b, 2), change("cancel", c, 1)},
            {QStringLiteral("ACTION_SCAN_FILE_ADD sendfile %1 %2").arg(QVXPC_PROCESS_DBREGISTE, cancel)});
        // At least one, not exactly one: the engine may finish further changes before it takes up
        // the cancel.
        ASSERT_GE(waitFor(*peer, "ACTION_SCAN_FILE_ADD").size(), 1);
        // waitFor compares just the action, so this wait looks at the session id as well, to be
        // sure the answer belongs to this batch.
        waitUntil(
            [&] {
                for (const QVariant& r : withAction(peer->records(), "TYPE_CHANGE_CANCEL_FINISHED"))
                    if (r.toMap().value("SESSIONID") == "cancel") return true;
                return false;
            },
            60000);
        EXPECT_TRUE(withAction(peer->records(), "TYPE_CHANGE_FINISHED").isEmpty());
    }
    EXPECT_EQ(contentRows(), storeBefore);
    EXPECT_EQ(disk(), diskBefore);
    {
        // The second change names a content that is gone: the failure goes to the home
        // application, whose answer takes back the first.
        const QString answer = messagesFile({QVariantMap{
            {"ACTION", "TYPE_CHANGE_REGISTER_ERROR_RE"}, {"SESSIONID", "error"}, {"NeedDelete", true}}});
        // The first change is good and stands when the second fails, so there is something to take
        // back. The rule sends the prepared answer, with NeedDelete set, once the error arrives.
        auto peer = home({change("error", a, 3), change("error", "0A0B0C0D-0000-4000-8000-000000000000", 2),
                          endMarker("error", 2)},
                         {QStringLiteral("TYPE_CHANGE_REGISTER_ERROR sendfile %1 %2")
                              .arg(QVXPC_PROCESS_DBREGISTE, answer)});
        const QVariantList errors = waitFor(*peer, "TYPE_CHANGE_REGISTER_ERROR");
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors[0].toMap().value("SESSIONID"), "error");
        EXPECT_NE(errors[0].toMap().value("ERROR_CODE").toLongLong(), 0);
        // The take-back follows the answer, so the store and the disk are compared after this
        // message and not right after the error.
        ASSERT_EQ(waitFor(*peer, "TYPE_CHANGE_REGISTER_ERROR_FINISHED").size(), 1);
        EXPECT_TRUE(withAction(peer->records(), "TYPE_CHANGE_FINISHED").isEmpty());
    }
    EXPECT_EQ(contentRows(), storeBefore);
    EXPECT_EQ(disk(), diskBefore);
}

TEST_F(TypeChange, WithNewPageImagesEachContentGetsItsFilesCompanionsAndRawRecords) {
    const auto& lease = byTitle("Lease renewal");     // document -> receipt, recognised
    const auto& shop = byTitle("Stationery shop");    // receipt -> card, two pages: a collection
    const auto& card = byTitle("Card of a supplier"); // card -> three documents
    const auto& garden = byTitle("Garden in March");  // photo -> document
    const QString receiptEnt = entOf(byTitle("Bakery").contentId);
    const QString cardEnt = entOf(card.contentId);
    const QString documentEnt = entOf(lease.contentId);
    // One sheet's raw file named twice (front of sheet 3 and back of sheet 4), two crop files and
    // one book file sharing one counter, a sheet with only a back side.
    const QString sheet = workFile("sheet-3-front.jpg");
    // Sheets 4 and 5 have an empty front path, so they have just a back side. The thumbnail's page
    // number is 7, to tell naming by page number from naming by position, which would give 1.
    Page leasePage{
        copyToWork(lease.fullPath, "lease.pdf"),
        {{sheet, workFile("sheet-3-back.jpg"), 3}, {QString(), sheet, 4}, {QString(), workFile("b5.jpg"), 5}},
        {{copyToWork(lease.thumbnail, "lease-thumb.jpg"), 7}},
        {workFile("crop-a"), workFile("crop-b")},
        {workFile("book-a")}};
    // Two entries in one request, each with its own page file, are what makes this content a
    // collection.
    QList<Page> shopPages{
        {copyToWork(garden.fullPath, "shop-1.jpg"), {}, {{workFile("t1.jpg"), 1}}, {workFile("crop-c")}, {}},
        {copyToWork(garden.fullPath, "shop-2.jpg"), {}, {{workFile("t2.jpg"), 2}}, {}, {}}};
    // The lease is the one request with OcrLanguage 1; the others carry 9999. That is why the
    // lease is expected to wait for recognition below, while the card made from the shop is
    // already finished when saved.
    QVariantList messages{rawChange("raw", lease, 3, 1, {leasePage}, 1),
                          rawChange("raw", shop, 2, 9999, shopPages)};
    // Three requests name the same old content. It has to remain available until the third is
    // done, although the first has already produced a replacement.
    for (int i = 1; i <= 3; ++i)
        messages << rawChange("raw", card, 1, 9999,
                              {{copyToWork(card.fullPath, QString("card-%1.jpg").arg(i)), {}, {}, {}, {}}});
    messages << rawChange("raw", garden, 1, 9999,
                          {{copyToWork(garden.fullPath, "garden.jpg"), {}, {}, {}, {}}});
    // Six requests for four old contents: one lease, one shop, three from the card and one garden.
    messages << endMarker("raw", 6);
    auto peer = home(messages);
    ASSERT_EQ(waitFor(*peer, "TYPE_CHANGE_FINISHED").size(), 1);
    EXPECT_TRUE(withAction(peer->records(), "TYPE_CHANGE_REGISTER_ERROR").isEmpty());
    const QVariantList added = withAction(peer->records(), "ACTION_SCAN_FILE_ADD");
    ASSERT_EQ(added.size(), 6);

    // "contentId|Z_ENT|fileName|processStatus|ocrLanguage|invoice" of the new main records.
    const QStringList leaseNow = recordsTitled(lease.title);
    ASSERT_EQ(leaseNow.size(), 1);
    QStringList f = leaseNow[0].split('|');
    const QString leaseID = f[0];
    EXPECT_EQ(f[1], receiptEnt);
    EXPECT_EQ(f[2], "Lease renewal.pdf") << "the old title, free in the folder, without a serial";
    EXPECT_EQ(f[4], "1");
    EXPECT_EQ(run("qpdf", {"--check", QFileInfo(lease.fullPath).path() + "/" + f[2]}), 0);
    // As the change saved it: waiting for the recognition the change queued.
    const QVariantMap leaseSaved = added[0].toMap().value("INFO").toMap();
    EXPECT_EQ(leaseSaved.value("Content")
                  .toMap()
                  .value("inserted")
                  .toList()
                  .value(0)
                  .toMap()
                  .value("processStatus")
                  .toLongLong(),
              0x400000 | 0x10);
    // Crops and books share the counter: crop-a, crop-b and book-a become 1.raw, 2.raw and 3.raw.
    // Sheets are named by number and side, with 1 for the front and 2 for the back, so sheet 3
    // gives 3-1.raw and 3-2.raw, and sheets 4 and 5 give 4-2.raw and 5-2.raw.
    EXPECT_EQ(managed(leaseID, "raw"),
              QStringList({"1.raw", "2.raw", "3-1.raw", "3-2.raw", "3.raw", "4-2.raw", "5-2.raw"}));
    EXPECT_EQ(managed(leaseID, "thumbnail"), QStringList({"7.thumbnail.jpg"}))
        << "one page entry: by its page number";
    EXPECT_EQ(managed(leaseID, "ScanResultInfo"), QStringList({"ScanResultInfo.plist"}));
    EXPECT_EQ(managed(leaseID, "profile").size(), 1);
    // The raw file named twice is one file with two names.
    const QString raw = user.suite + "/Managed/Content/raw/" + leaseID.left(2) + "/" + leaseID;
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat(QFile::encodeName(raw + "/3-1.raw").constData(), &a), 0);
    ASSERT_EQ(::stat(QFile::encodeName(raw + "/4-2.raw").constData(), &b), 0);
    // Equal inode numbers in one folder mean a hard link: the bytes are stored once, yet each
    // sheet side keeps its own name.
    EXPECT_EQ(a.st_ino, b.st_ino);
    // The inner query fixes the order before group_concat joins the rows. A side without a path
    // has no record, hence no 4-1 or 5-1.
    EXPECT_EQ(sql("SELECT group_concat(sheetNumber || '-' || sheetSide, ' ') FROM (SELECT r.sheetNumber, "
                  "r.sheetSide FROM RAWData r "
                  "JOIN Content c ON r.content = c.Z_PK WHERE c.contentId = '" +
                  leaseID + "' ORDER BY r.sheetNumber, r.sheetSide)")
                  .value(0),
              "3-1 3-2 4-2 5-2");

    // Two page files make a collection of two pages named after the placed files.
    const QStringList shopNow = recordsTitled(shop.title);
    ASSERT_EQ(shopNow.size(), 1);
    f = shopNow[0].split('|');
    EXPECT_EQ(f[1], cardEnt);
    EXPECT_EQ(f[3], QString::number(0x80000000LL));
    EXPECT_EQ(managed(f[0], "thumbnail"), QStringList({"1.thumbnail.jpg", "2.thumbnail.jpg"}));
    // The counter starts again for each content, so this one's single crop is 1.raw.
    EXPECT_EQ(managed(f[0], "raw"), QStringList({"1.raw"}));
    EXPECT_EQ(sql("SELECT fileType FROM Content WHERE contentId = '" + f[0] + "'").value(0), "3");
    // The first page takes the plain title and the second the serial _001.
    EXPECT_EQ(
        sql("SELECT group_concat(p.fileName, ' ') FROM (SELECT p.fileName FROM Content p JOIN Content c ON "
            "p.docCollection = c.Z_PK WHERE c.contentId = '" +
            f[0] + "' ORDER BY p.pageNumber) p")
            .value(0),
        "Stationery shop.jpg Stationery shop_001.jpg");

    // One card split into three documents: serials after one another; the next document starts
    // its own.
    QStringList names;
    // The records come in the order of their keys, so the serials are checked in the order in
    // which the documents were made.
    for (const QString& r : recordsTitled(card.title)) {
        EXPECT_EQ(r.split('|')[1], documentEnt);
        names << r.split('|')[2];
    }
    EXPECT_EQ(names, QStringList({"Card of a supplier.jpg", "Card of a supplier_001.jpg",
                                  "Card of a supplier_002.jpg"}));
    const QStringList gardenNow = recordsTitled(garden.title);
    ASSERT_EQ(gardenNow.size(), 1);
    EXPECT_EQ(gardenNow[0].split('|')[2], "Garden in March.jpg");

    // Every old content went with its file; every new file is in place.
    for (const auto* old : {&lease, &shop, &card, &garden}) {
        EXPECT_EQ(sql("SELECT count(*) FROM Content WHERE contentId = '" + old->contentId + "'").value(0),
                  "0");
        // The old files must have other names than the new ones. If a fixture file were already
        // called, say, "Garden in March.jpg" in that folder, this check and the name check above
        // could not both hold.
        EXPECT_FALSE(QFileInfo::exists(old->fullPath)) << old->fullPath.toStdString();
    }
    EXPECT_EQ(sql("SELECT count(*) FROM QVH_FILE_JOURNAL").value(0), "0");
    EXPECT_EQ(sql("SELECT count(*) FROM QVH_TYPE_CHANGE_BATCH").value(0), "0");
}

TEST_F(TypeChange, AFailingPageEntryLeavesNothingOfItsChangeAndTheOldContentStands) {
    const auto& lease = byTitle("Lease renewal");
    const QStringList storeBefore = contentRows();
    const auto disk = [&] { return treeHash(library, true) + treeHash(user.suite + "/Managed", true); };
    const QStringList diskBefore = disk();
    // A crop file or a page file that is not there, or a raw sheet without a side, fails the
    // change before anything is placed.
    const QList<QList<Page>> broken{
        {{copyToWork(lease.fullPath, "l1.pdf"),
          {{workFile("r1"), QString(), 1}},
          {},
          {work + "/session/no-crop"},
          {}}},
        {{copyToWork(lease.fullPath, "l2.pdf"), {{QString(), QString(), 2}}, {}, {}, {}}},
        {{work + "/session/not-there.pdf", {{workFile("r3"), QString(), 1}}, {}, {}, {}}},
    };
    int n = 0;
    for (const auto& pages : broken) {
        // A session of its own for each case keeps the answer to one failure from being taken for
        // another's.
        const QString session = QString("broken-%1").arg(++n);
        SCOPED_TRACE(n);
        // The home application answers the failure, which ends the batch.
        const QString answer = messagesFile({QVariantMap{
            {"ACTION", "TYPE_CHANGE_REGISTER_ERROR_RE"}, {"SESSIONID", session}, {"NeedDelete", true}}});
        // The end marker follows at once, but the batch still has to wait for the answer to the
        // error.
        auto peer = home({rawChange(session, lease, 3, 9999, pages), endMarker(session, 1)},
                         {QStringLiteral("TYPE_CHANGE_REGISTER_ERROR sendfile %1 %2")
                              .arg(QVXPC_PROCESS_DBREGISTE, answer)});
        ASSERT_EQ(waitFor(*peer, "TYPE_CHANGE_REGISTER_ERROR").size(), 1);
        ASSERT_EQ(waitFor(*peer, "TYPE_CHANGE_REGISTER_ERROR_FINISHED").size(), 1);
        EXPECT_EQ(contentRows(), storeBefore);
        EXPECT_EQ(disk(), diskBefore);
        EXPECT_EQ(sql("SELECT count(*) FROM QVH_TYPE_CHANGE_BATCH").value(0), "0");
    }
}

// The engine is killed at its first file system step, then at the second, and so on, until a run
// gets through. After each kill a normal start must bring the library to the state before the
// batch or to the complete state after it.
TEST_F(TypeChange, AKillAtAnyStepLeavesTheBatchBeforeOrAfterNeverBoth) {
    engine.reset();
    // The fixture's contents are in the middle of their recognition work, which every start of the
    // engine takes up again and which changes their rows and files. The loop starts from a library
    // whose work is done, so what changes is the batch's alone.
    ASSERT_EQ(run("sqlite3", {user.store, "UPDATE Content SET processStatus = (processStatus & ~65535) | "
                                          "2147483648 WHERE processStatus & 65535 != 0;"}),
              0);
    const auto& lease = byTitle("Lease renewal");
    const auto& garden = byTitle("Garden in March");
    const QStringList storeBefore = contentRows();
    const QStringList libraryBefore = treeHash(library, true);
    // The folders of the contents' managed companions, as "kind/xx/content id".
    const auto contentFolders = [&] {
        QStringList out;
        const QString root = user.suite + "/Managed/Content";
        // The iterator walks all levels, and the test below keeps paths with exactly two slashes,
        // such as raw/AB/AB12. Folders under OcrResultInfo are left out of the comparison.
        QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString rel = QDir(root).relativeFilePath(it.next());
            if (rel.count('/') == 2 && !rel.startsWith("OcrResultInfo/")) out << rel;
        }
        // QDirIterator promises no order, so the list is sorted to make two calls comparable.
        out.sort();
        return out;
    };
    const QStringList foldersBefore = contentFolders();
    // Each run starts from the same home (the fixture's files, its store and its settings).
    const QString snapshot = user.home + ".before";
    // The copy lies beside the home, not in it, so removing the home leaves it alone. It is taken
    // while no engine runs, so the store is not copied in the middle of a write.
    ASSERT_EQ(run("cp", {"-a", user.home, snapshot}), 0);
    // The new page files' bytes, read once before the loop.
    const auto bytesOf = [](const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    };
    const QByteArray leaseBytes = bytesOf(lease.fullPath), thumbBytes = bytesOf(lease.thumbnail);
    // Each call writes the working files again, so a run doesn't depend on what the previous one
    // left there. One change brings new page images and the other doesn't, so both kinds meet the
    // kills.
    const auto messages = [&] {
        return QVariantList{rawChange("kill", lease, 3, 9999,
                                      {{workFile("lease.pdf", leaseBytes),
                                        {{workFile("front"), workFile("back"), 1}},
                                        {{workFile("thumb.jpg", thumbBytes), 1}},
                                        {workFile("crop")},
                                        {workFile("book")}}}),
                            change("kill", garden.contentId, 1, 0, textResult("Recognised text")),
                            endMarker("kill", 2)};
    };
    int befores = 0, afters = 0;
    bool completed = false;
    // n is the step at which the engine dies. The limit of 400 just keeps the loop from running on
    // for ever; reaching it without a complete run fails the test below.
    for (int n = 1; n <= 400 && !completed; ++n) {
        SCOPED_TRACE(n);
        // The home must be gone before the copy. With the folder still there, cp would put the
        // snapshot inside it instead of in its place.
        ASSERT_EQ(run("rm", {"-rf", user.home}), 0);
        ASSERT_EQ(run("cp", {"-a", snapshot, user.home}), 0);
        {
            QProcessEnvironment fault;
            fault.insert("QV_FS_FAULT", QString("kill@%1").arg(n));
            Engine killed(user, fault);
            // A kill may come before the engine serves (its start makes changes too).
            waitUntil(
                [&] {
                    // The registered process id is compared with this engine's own, so a
                    // registration left by an earlier engine isn't taken for this one serving.
                    return killed.exited() ||
                           QVXPCService::registeredProcessID(QVXPC_PROCESS_DBREGISTE) == killed.pid();
                },
                10000);
            if (!killed.exited()) {
                auto peer = home(messages());
                waitUntil(
                    [&] {
                        return killed.exited() ||
                               !withAction(peer->records(), "TYPE_CHANGE_FINISHED").isEmpty();
                    },
                    60000);
                // Still running after the wait means either that the batch finished or that the
                // time ran out. The assertion below tells the two apart.
                completed = !killed.exited();
                if (completed) {
                    ASSERT_FALSE(withAction(peer->records(), "TYPE_CHANGE_FINISHED").isEmpty());
                }
            }
            if (!completed) {
                ASSERT_TRUE(killed.exited()) << "the engine ended by the kill";
            }
        }
        // The next start takes the batch to one side.
        {
            // This engine has no fault set. It is stopped before the checks, so nothing changes
            // while the store and the folders are read.
            Engine next(user);
            ASSERT_TRUE(next.serving());
            next.stop();
        }
        const QStringList rows = contentRows();
        // Equal rows mean the batch left no trace. Anything else must be the complete result: if
        // the lease were replaced and the garden not, the rows would differ, and the checks for
        // the old garden would fail.
        if (rows == storeBefore) {
            ++befores;
            EXPECT_EQ(treeHash(library, true), libraryBefore);
            // In this state the managed companions are compared by folder and not by content,
            // unlike the library's files.
            EXPECT_EQ(contentFolders(), foldersBefore);
        } else {
            ++afters;
            EXPECT_TRUE(recordsTitled(lease.title).size() == 1 && recordsTitled(garden.title).size() == 1)
                << rows.join('\n').toStdString();
            for (const auto* old : {&lease, &garden}) {
                EXPECT_EQ(
                    sql("SELECT count(*) FROM Content WHERE contentId = '" + old->contentId + "'").value(0),
                    "0");
                EXPECT_FALSE(QFileInfo::exists(old->fullPath));
                // Looks for the old id in the joined list, so a leftover folder of any compared
                // kind is found.
                EXPECT_FALSE(contentFolders().join(' ').contains(old->contentId));
            }
            EXPECT_TRUE(QFileInfo::exists(QFileInfo(lease.fullPath).path() + "/Lease renewal.pdf"));
            EXPECT_TRUE(QFileInfo::exists(QFileInfo(garden.fullPath).path() + "/Garden in March.jpg"));
        }
        EXPECT_EQ(sql("SELECT count(*) FROM QVH_FILE_JOURNAL").value(0), "0");
        EXPECT_EQ(sql("SELECT count(*) FROM QVH_TYPE_CHANGE_BATCH").value(0), "0");
        EXPECT_TRUE(QDir(library).entryList({".qvstage-*"}, QDir::Hidden | QDir::Dirs).isEmpty());
    }
    EXPECT_TRUE(completed);
    // Makes sure enough kills came before the point where the batch takes effect; otherwise the
    // loop would prove little.
    EXPECT_GT(befores, 5) << "kills inside the batch";
    // The run that completes counts as an after too, so this holds even if no kill fell between
    // that point and the end.
    EXPECT_GE(afters, 1);
    // The snapshot lies outside the test's home and is removed separately.
    run("rm", {"-rf", snapshot});
}
