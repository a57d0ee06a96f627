// The real QvhRegister saving the home application's page editors' results as new contents (a
// scripted bus peer sending the requests) over a small real library: the new contents read from
// the store file (sqlite3) and the disk (qpdf, pdfinfo), the sources kept or gone as asked.
#include "EngineProcess.h"

#include "qv/testing/BusPeer.h"
#include "qv/testing/LibraryFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

using qv::reg::testing::Engine;
using qv::reg::testing::finalReply;
using qv::reg::testing::homeApplication;
using qv::reg::testing::run;
using qv::reg::testing::sqlRows;
using qv::reg::testing::treeHash;
using qv::reg::testing::UserHome;
using qv::reg::testing::withAction;
using qv::reg::testing::writeFile;
using qv::testing::BusPeer;
using qv::testing::waitUntil;

namespace {

// A one-page PDF of the given page size in points, written by hand with its cross-reference table.
QByteArray pdfOfSize(int width, int height) {
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    // The place in this list is the object number: catalog 1, page tree 2, page 3. The references
    // "2 0 R" and "3 0 R" and the trailer's root depend on that order.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(width) + ' ' +
            QByteArray::number(height) + "] /Resources << >> >>"};
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The offset is taken just before the object is appended. The first object follows the
        // nine bytes of the header line, so its offset is 9.
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // The count includes the free entry 0, so three objects give "0 4".
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // A cross-reference entry must be exactly 20 bytes long: ten digits, a space, five digits, a
    // space, the letter, a space and the newline. Offset 9 is therefore written as 0000000009, and
    // the space before the line end must stay.
    for (qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// Gives each test its own home with a fresh library. SetUp leaves the engine off, so a test can
// first change the store with sqlite3 or take a snapshot, and then call start() or run engines of
// its own.
class PageEdit : public ::testing::Test {
protected:
    UserHome user;
    std::vector<qv::testing::LibraryContent> contents;
    QString library, work;
    // Declared last and so destroyed first: the engine goes before the home folder object it was
    // started with.
    std::unique_ptr<Engine> engine;

    void SetUp() override {
        QString error;
        auto fixture = qv::testing::LibraryFixture::make(user.suite, &error);
        ASSERT_TRUE(fixture) << error.toStdString();
        // The list and the folder are copied out, so they outlive the fixture object, which is
        // released at the end of SetUp before any engine runs. They describe the library as it was
        // built and do not follow later edits.
        contents = fixture->contents();
        library = fixture->libraryFolder();
        work = QString::fromStdString(qv::testing::makeTempDir("page-edits"));
        fixture.reset();
    }
    void start() {
        engine = std::make_unique<Engine>(user);
        ASSERT_TRUE(engine->serving());
    }
    const qv::testing::LibraryContent& byTitle(const QString& title) const {
        for (const auto& c : contents)
            if (c.title == title) return c;
        // An unknown title fails the test but still has to return a valid reference, so the first
        // content is given; this needs a library that is not empty.
        ADD_FAILURE() << "no fixture content " << title.toStdString();
        return contents.front();
    }
    QStringList sql(const QString& statement) const { return sqlRows(user.store, statement); }
    // The reply of the request, once it comes.
    static QVariantMap replyTo(BusPeer& peer, const QString& action) {
        QVariantList found;
        // The reply is recognised by its action name alone, for example "A3_MERGE_RE" for
        // "A3_MERGE", so each request gets a peer of its own. When nothing comes within 60 seconds
        // the result is an empty map.
        waitUntil(
            [&] {
                found = withAction(peer.records(), action + "_RE");
                return !found.isEmpty();
            },
            60000);
        return found.value(0).toMap();
    }
    static QVariantMap request(const char* action, const QStringList& sources, int docType, int saveType,
                               const QVariantMap& dst) {
        // Each source id travels in a map of its own. In these tests save type 2 keeps the sources
        // and save type 1 puts the new content in their place.
        QVariantList src;
        for (const QString& id : sources)
            src << QVariantMap{{"ContentID", id}};
        return {{"ACTION", action},       {"SESSIONID", "edit"},  {"SrcContents", src},
                {"ContentType", docType}, {"SaveType", saveType}, {"DstContent", dst}};
    }
    // The content ids a reply's OldContents report as removed, each entry a change report of its own
    // (the home application drops a reply whose entries are not).
    static QStringList removedIds(const QVariantMap& reply) {
        QStringList ids;
        for (const QVariant& change : reply.value("OldContents").toList())
            for (const QVariant& c : change.toMap().value("Content").toMap().value("deleted").toList())
                ids << c.toMap().value("contentId").toString();
        // Sorted so that the order of the reports does not matter; a caller expecting several ids
        // must sort its own list too.
        ids.sort();
        return ids;
    }
    // "Z_ENT|fileName|fileType|reserveInteger0" of the main record of a title.
    QStringList recordsTitled(const QString& title) const {
        // The pages of a collection have docCollection set and are left out, so a collection gives
        // one row. Joining a null with || would make the whole row null, hence the ifnull: a
        // collection without a file name reads "ent||3|...". The title is placed in the statement
        // as it is and must not contain a quote mark.
        return sql(
            "SELECT Z_ENT || '|' || ifnull(fileName, '') || '|' || fileType || '|' || reserveInteger0 FROM "
            "Content WHERE title = '" +
            title + "' AND docCollection IS NULL");
    }
    QString entOf(const QString& contentID) const {
        return sql("SELECT Z_ENT FROM Content WHERE contentId = '" + contentID + "'").value(0);
    }
    // Page `n` of a book correction's working folder in the book form (split into left and right):
    // its raw page image named `raw`, book model, thumbnail, result file and page list.
    void bookPage(const QString& session, int n, const QString& raw) const {
        // The result page gets the bytes of a real JPEG from the library, so the library must be
        // in place when this runs. The raw image, model and thumbnail hold only a few bytes of
        // text.
        QFile in(byTitle("Garden in March").fullPath);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_TRUE(writeFile(session + QString("/pages/r%1.jpg").arg(n), in.readAll()));
        EXPECT_TRUE(writeFile(session + "/pages/" + raw, "raw"));
        EXPECT_TRUE(writeFile(session + QString("/pages/%1.dat").arg(n), "model"));
        EXPECT_TRUE(writeFile(session + QString("/pages/t%1.jpg").arg(n), "thumb"));
        ASSERT_TRUE(QDir().mkpath(session + "/raw"));
        // All paths are absolute and lead into the working folder. The correction has to rewrite
        // them to the new content's folders, which the book test checks afterwards.
        qv::plist::writePlist(
            session + QString("/raw/%1.plist").arg(n),
            QVariantMap{
                {"Crop Mode", 3},
                {"Scanned Settings", session + "/settings.plist"},
                {"Book Image Info",
                 QVariantList{QVariantMap{{"Result File Path", session + QString("/pages/r%1.jpg").arg(n)},
                                          {"Preview Image Path", session + QString("/pages/t%1.jpg").arg(n)},
                                          {"Book Model Info", session + QString("/pages/%1.dat").arg(n)},
                                          {"Original Image Path", session + "/pages/" + raw}}}}},
            qv::plist::Format::Xml);
    }
    static QVariantMap bookRequest(const qv::testing::LibraryContent& book, const QString& session) {
        return {{"ACTION", "ACTION_BOOK_HOSEI"}, {"SESSIONID", "book"},
                {"ContentID", book.contentId},   {"ContentType", 1},
                {"Title", "Corrected minutes"},  {"WorkingPath", session}};
    }
    // The content table as a change leaves it or not.
    QStringList contentRows() const {
        // Ordered by key so that two results can be compared as lists. The columns show contents
        // added, removed, renamed or moved; processStatus is not among them, so a change of status
        // alone does not count as a difference.
        return sql("SELECT Z_PK, Z_ENT, contentId, fileName, title, ifnull(contentFolder, '') FROM Content "
                   "ORDER BY Z_PK");
    }
    // The folders of the contents' managed companions, as "kind/xx/content id", with their files.
    QStringList managedFolders() const {
        QStringList out;
        const QString root = user.suite + "/Managed/Content";
        QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = QDir(root).relativeFilePath(path);
            // Two slashes pick exactly the content level: "raw/ab/ab12" is taken, while "raw/ab"
            // and "raw/ab/ab12/ResultFiles" are not. Files in such deeper folders are therefore
            // not listed.
            if (rel.count('/') == 2 && !rel.startsWith("OcrResultInfo/"))
                out << rel + " " + QDir(path).entryList(QDir::Files, QDir::Name).join(',');
        }
        out.sort();
        return out;
    }
};

} // namespace

// Sends the same merge twice, first with save type 2 and then with 1. The second half depends on
// the first: "Joined receipt.pdf" is still there, which is what forces the serial _001.
TEST_F(PageEdit, AnA3MergeGivesOneA3PageAndItsSourcesFollowTheSaveType) {
    const auto& shop = byTitle("Stationery shop");
    const auto& bakery = byTitle("Bakery");
    // Only one of the two receipts is an invoice.
    ASSERT_EQ(run("sqlite3", {user.store, "UPDATE Content SET reserveInteger0 = (contentId = '" +
                                              shop.contentId + "') WHERE contentId IN ('" + shop.contentId +
                                              "', '" + bakery.contentId + "')"}),
              0);
    // Started only after the flags are set, so the engine is not running while sqlite3 writes to
    // the store.
    start();
    const QString receiptEnt = entOf(shop.contentId);
    const QString joined = work + "/joined.pdf";
    // A3 is 297 x 420 mm, which at 72 points to 25.4 mm gives 841.9 x 1190.6, rounded to 842 x
    // 1191. pdfinfo names the paper size from these numbers further down.
    ASSERT_TRUE(writeFile(joined, pdfOfSize(842, 1191)));
    const QVariantMap dst{{"Title", "Joined receipt"},
                          {"FileInfo", QVariantMap{{"FileType", 1}, {"FileURL", joined}}}};
    {
        // Saved beside the sources: both stay.
        auto peer = homeApplication({request("A3_MERGE", {shop.contentId, bakery.contentId}, 4, 2, dst)});
        const QVariantMap reply = replyTo(*peer, "A3_MERGE");
        EXPECT_EQ(reply.value("ERROR_CODE").toLongLong(), 0);
        EXPECT_FALSE(reply.value("NewContent").toMap().isEmpty());
        EXPECT_TRUE(reply.value("OldContents").toList().isEmpty());
        // The new record keeps the entity of the receipts and is file type 1. Its last field is 0
        // because only one of the two sources had the flag set; the next test covers the case
        // where both have it.
        EXPECT_EQ(recordsTitled("Joined receipt"), QStringList({receiptEnt + "|Joined receipt.pdf|1|0"}));
        EXPECT_TRUE(QFileInfo::exists(shop.fullPath));
        EXPECT_TRUE(QFileInfo::exists(bakery.fullPath));
    }
    {
        // In place of the sources: they go with their files; the second name takes the next serial.
        auto peer = homeApplication({request("A3_MERGE", {shop.contentId, bakery.contentId}, 4, 1, dst)});
        const QVariantMap reply = replyTo(*peer, "A3_MERGE");
        EXPECT_EQ(reply.value("ERROR_CODE").toLongLong(), 0);
        EXPECT_EQ(reply.value("OldContents").toList().size(), 2);
        QStringList sourceIds{shop.contentId, bakery.contentId};
        sourceIds.sort();
        EXPECT_EQ(removedIds(reply), sourceIds);
        // The joined content's scan information is dated: the panel's scan date and, once read, its
        // document date come from it.
        EXPECT_EQ(sql("SELECT count(*) FROM Content c JOIN ScanInfo s ON c.scanInfo = s.Z_PK WHERE c.title = "
                      "'Joined receipt' AND s.createDate IS NOT NULL"),
                  QStringList{"2"});
        QStringList now = recordsTitled("Joined receipt");
        now.sort();
        EXPECT_EQ(now, QStringList({receiptEnt + "|Joined receipt.pdf|1|0",
                                    receiptEnt + "|Joined receipt_001.pdf|1|0"}));
        for (const auto* s : {&shop, &bakery}) {
            EXPECT_EQ(sql("SELECT count(*) FROM Content WHERE contentId = '" + s->contentId + "'").value(0),
                      "0");
            EXPECT_FALSE(QFileInfo::exists(s->fullPath));
        }
    }
    // The merged file is expected in the folder of the first source, although that source itself
    // is gone by now.
    const QString placed = QFileInfo(shop.fullPath).path() + "/Joined receipt_001.pdf";
    EXPECT_EQ(run("qpdf", {"--check", placed}), 0);
    QByteArray info;
    ASSERT_EQ(run("pdfinfo", {placed}, &info), 0);
    EXPECT_TRUE(info.contains("(A3)")) << info.toStdString();
    // A finished save leaves no entry in the file journal.
    EXPECT_EQ(sql("SELECT count(*) FROM QVH_FILE_JOURNAL").value(0), "0");
}

TEST_F(PageEdit, AnA3MergeOfTwoInvoicesIsAnInvoice) {
    const auto& shop = byTitle("Stationery shop");
    const auto& bakery = byTitle("Bakery");
    // The counterpart of the test above: with the flag set on both sources, the merged content
    // must carry it too.
    ASSERT_EQ(run("sqlite3", {user.store, "UPDATE Content SET reserveInteger0 = 1 WHERE contentId IN ('" +
                                              shop.contentId + "', '" + bakery.contentId + "')"}),
              0);
    start();
    const QString joined = work + "/joined.pdf";
    ASSERT_TRUE(writeFile(joined, pdfOfSize(842, 1191)));
    auto peer = homeApplication({request(
        "A3_MERGE", {shop.contentId, bakery.contentId}, 4, 2,
        {{"Title", "Both invoices"}, {"FileInfo", QVariantMap{{"FileType", 1}, {"FileURL", joined}}}})});
    EXPECT_EQ(replyTo(*peer, "A3_MERGE").value("ERROR_CODE").toLongLong(), 0);
    const QStringList now = recordsTitled("Both invoices");
    ASSERT_EQ(now.size(), 1);
    EXPECT_TRUE(now[0].endsWith("|1")) << now[0].toStdString();
}

TEST_F(PageEdit, AJpegCollectionEditKeepsThePagesInTheRequestsOrderAndRenumbersThem) {
    const auto& garden = byTitle("Garden in March");
    start();
    // Taken after the engine has started and before the first request, so the comparison after the
    // refused edit shows only what that edit did.
    const QStringList libraryBefore = treeHash(library);
    // The edit dropped a page and turned another: page 1 is the content's own file, page 2 a new one.
    const QString turned = work + "/turned.jpg";
    {
        // The copy lies in the work folder outside the library, as a page that is new to the
        // engine would.
        QFile in(garden.fullPath);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        ASSERT_TRUE(writeFile(turned, in.readAll()));
    }
    // A page is named either by the object id of a content already in the library or by the path
    // of a file. The order of this list is the page order the saved collection must have.
    const QVariantMap dst{
        {"Title", "Garden edited"},
        {"SubDocuments", QVariantList{QVariantMap{{"FileType", 2}, {"kFileObjectId", garden.objectId}},
                                      QVariantMap{{"FileType", 2}, {"FileURL", turned}}}}};
    {
        // A page that is not there refuses the edit and changes nothing.
        QVariantMap broken = dst;
        // Sent with save type 1, so a refusal that came too late would already have cost the
        // source; the tree hash and the missing title show that neither side was touched.
        broken["SubDocuments"] = QVariantList{QVariantMap{{"FileType", 2}, {"FileURL", work + "/gone.jpg"}}};
        auto peer =
            homeApplication({request("ACTION_EDIT_JPEG_COLLECTION", {garden.contentId}, 2, 1, broken)});
        EXPECT_NE(replyTo(*peer, "ACTION_EDIT_JPEG_COLLECTION").value("ERROR_CODE").toLongLong(), 0);
        EXPECT_EQ(treeHash(library), libraryBefore);
        EXPECT_TRUE(recordsTitled("Garden edited").isEmpty());
    }
    auto peer = homeApplication({request("ACTION_EDIT_JPEG_COLLECTION", {garden.contentId}, 2, 1, dst)});
    const QVariantMap reply = replyTo(*peer, "ACTION_EDIT_JPEG_COLLECTION");
    EXPECT_EQ(reply.value("ERROR_CODE").toLongLong(), 0);
    EXPECT_EQ(removedIds(reply), QStringList{garden.contentId});
    const QStringList now = recordsTitled("Garden edited");
    ASSERT_EQ(now.size(), 1);
    EXPECT_TRUE(now[0].contains("|3|")) << "a collection: " << now[0].toStdString();
    // The inner query sorts by page number before group_concat joins the rows, so the text shows
    // the stored order. The pages p are found through their collection c, and both files take
    // their names from the new title, the second one with a serial.
    EXPECT_EQ(sql("SELECT group_concat(pageNumber || ':' || fileName, ' ') FROM (SELECT p.pageNumber, "
                  "p.fileName FROM "
                  "Content p JOIN Content c ON p.docCollection = c.Z_PK WHERE c.title = 'Garden edited' AND "
                  "c.docCollection IS NULL ORDER BY p.pageNumber)")
                  .value(0),
              "1:Garden edited.jpg 2:Garden edited_001.jpg");
    const QString folder = QFileInfo(garden.fullPath).path();
    EXPECT_TRUE(QFileInfo::exists(folder + "/Garden edited.jpg"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/Garden edited_001.jpg"));
    // Page 1 was taken from this very file, so its bytes must have reached the new name before the
    // source was removed.
    EXPECT_FALSE(QFileInfo::exists(garden.fullPath)) << "the source went with the edit";
    EXPECT_EQ(sql("SELECT count(*) FROM Content WHERE contentId = '" + garden.contentId + "'").value(0), "0");
}

TEST_F(PageEdit, ABookCorrectionReplacesTheScanWithItsCorrectedPagesAndRewritesThePagePlists) {
    const auto& book = byTitle("Minutes of the spring meeting");
    start();
    const QString documentEnt = entOf(book.contentId);
    const QString session = work + "/book";
    const auto page = [&](int n, const QString& raw) { bookPage(session, n, raw); };
    ASSERT_TRUE(writeFile(session + "/settings.plist", "<plist/>"));
    const auto request = [&] { return bookRequest(book, session); };
    const QStringList before = sql("SELECT count(*) FROM Content");
    const QStringList libraryBefore = treeHash(library);
    // Raw page images are named "<sheet>-<side>": any other name refuses the correction first.
    for (const char* bad : {"0-1.raw", "01-1.raw", "3-3.raw", "3-1a.raw"}) {
        SCOPED_TRACE(bad);
        // Page 2 keeps a well-formed name, so only page 1 is varied: a sheet of zero, a leading
        // zero, a side of 3 and a letter after the side. Each round writes the page list again, so
        // it names only the current raw image.
        page(1, bad);
        page(2, "12-2.raw");
        auto peer = homeApplication({request()});
        EXPECT_NE(replyTo(*peer, "ACTION_BOOK_HOSEI").value("ERROR_CODE").toLongLong(), 0);
        EXPECT_EQ(sql("SELECT count(*) FROM Content"), before);
        EXPECT_EQ(treeHash(library), libraryBefore);
    }
    // The page lists now name the good images. The badly named files of the earlier rounds still
    // lie in the pages folder, and the exact listing further down shows that files no page list
    // names are not taken over.
    page(1, "3-1.raw");
    page(2, "3-2.raw");
    auto peer = homeApplication({request()});
    const QVariantMap reply = replyTo(*peer, "ACTION_BOOK_HOSEI");
    ASSERT_EQ(reply.value("ERROR_CODE").toLongLong(), 0);
    EXPECT_EQ(removedIds(reply), QStringList{book.contentId});
    const QStringList now = recordsTitled("Corrected minutes");
    ASSERT_EQ(now.size(), 1);
    EXPECT_TRUE(now[0].startsWith(documentEnt + "||3|"))
        << "a collection of the two pages: " << now[0].toStdString();
    EXPECT_EQ(sql("SELECT count(*) FROM Content WHERE contentId = '" + book.contentId + "'").value(0), "0");
    EXPECT_FALSE(QFileInfo::exists(book.fullPath));
    // The corrected book is a new content with a new id; the paths of its managed folders and the
    // later statements are built from it.
    const QString id =
        sql("SELECT contentId FROM Content WHERE title = 'Corrected minutes' AND docCollection IS NULL")
            .value(0);
    // Sheet and side come from the raw image's name: "3-2.raw" becomes sheet 3, side 2.
    EXPECT_EQ(
        sql("SELECT group_concat(r.sheetNumber || '-' || r.sheetSide, ' ') FROM RAWData r JOIN Content c ON "
            "r.content = c.Z_PK WHERE c.contentId = '" +
            id + "'")
            .value(0),
        "3-1 3-2");
    const QString folder = QFileInfo(book.fullPath).path();
    EXPECT_TRUE(QFileInfo::exists(folder + "/Corrected minutes.jpg"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/Corrected minutes_001.jpg"));
    // The placed plists point at the new content's own files.
    const QString raw = user.suite + "/Managed/Content/raw/" + id.left(2) + "/" + id;
    const QString profile = user.suite + "/Managed/Content/profile/" + id.left(2) + "/" + id;
    const QString thumbs = user.suite + "/Managed/Content/thumbnail/" + id.left(2) + "/" + id;
    // The listing is exact. The result files are in a subfolder, which QDir::Files leaves out, and
    // the thumbnails and settings belong to the two other folders.
    EXPECT_EQ(QDir(raw).entryList(QDir::Files, QDir::Name),
              QStringList({"1.dat", "1.plist", "2.dat", "2.plist", "3-1.raw", "3-2.raw"}));
    EXPECT_EQ(QDir(raw + "/ResultFiles").entryList(QDir::Files, QDir::Name),
              QStringList({"r1.jpg", "r2.jpg"}));
    // Page 2 is the one read, so a list that was rewritten with the first page's paths would be
    // noticed.
    QFile second(raw + "/2.plist");
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(second.readAll());
    for (const QString& expected : {raw + "/ResultFiles/r2.jpg", raw + "/3-2.raw", raw + "/2.dat",
                                    thumbs + "/t2.jpg", profile + "/settings.plist"})
        EXPECT_TRUE(text.contains("<string>" + expected + "</string>")) << expected.toStdString();
    EXPECT_FALSE(text.contains(session)) << "nothing of the working folder is left in the plist";

    // The new content's book raw data deleted on its own request: the page lists turn into the
    // cut-paper form naming the kept result files; the raw images, model files and records go.
    QMap<int, QVariant> bookInfo;
    // Kept before the deletion so that the same entry can be compared afterwards; by now it
    // already holds the rewritten paths.
    for (int n = 1; n <= 2; ++n)
        bookInfo[n] =
            qv::plist::readPlist(raw + QString("/%1.plist").arg(n)).toMap().value("Book Image Info");
    // An object id ends in "/p" and the row key. Everything up to and including "/p" is kept from
    // the old book and the new key is added, so ".../p12" could become ".../p57". This works
    // because the new record has the same entity as the old one.
    const QString newObjectID = book.objectId.left(book.objectId.lastIndexOf(u"/p") + 2) +
                                sql("SELECT Z_PK FROM Content WHERE contentId = '" + id + "'").value(0);
    auto deletion = homeApplication({QVariantMap{{"ACTION", "ACTION_BOOK_RAWDATA_DELETE"},
                                                 {"SESSIONID", "bookraw"},
                                                 {"OBJECTIDS", QStringList{newObjectID}}}});
    ASSERT_EQ(finalReply(*deletion, "bookraw", 60000).value("ERROR_CODE"), 0);
    EXPECT_EQ(QDir(raw).entryList(QDir::Files, QDir::Name), QStringList({"1.plist", "2.plist"}));
    EXPECT_EQ(QDir(raw + "/ResultFiles").entryList(QDir::Files, QDir::Name),
              QStringList({"r1.jpg", "r2.jpg"}));
    EXPECT_EQ(
        sql("SELECT count(*) FROM RAWData r JOIN Content c ON r.content = c.Z_PK WHERE c.contentId = '" + id +
            "'")
            .value(0),
        "0");
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const QString list = raw + QString("/%1.plist").arg(n);
        // plistutil is a second reader, independent of the plist code used below, and must accept
        // the rewritten list.
        EXPECT_EQ(run("plistutil", {"-i", list, "-o", "/dev/null"}), 0);
        const QVariantMap pageList = qv::plist::readPlist(list).toMap();
        // The lists were written with mode 3 and must change to 5 together with the new "Cut Image
        // Info" entry, which holds a single image numbered like its page.
        EXPECT_EQ(pageList.value("Crop Mode").toInt(), 5);
        const QVariantList cut = pageList.value("Cut Image Info").toList();
        ASSERT_EQ(cut.size(), 1);
        EXPECT_EQ(cut[0].toMap().value("Image Index").toInt(), n);
        EXPECT_EQ(cut[0].toMap().value("Result File Path").toString(),
                  raw + QString("/ResultFiles/r%1.jpg").arg(n));
        // The book entry stays word for word, even though the raw image and the model file it
        // names have been deleted.
        EXPECT_EQ(pageList.value("Book Image Info"), bookInfo[n]);
    }
    EXPECT_EQ(sql("SELECT count(*) FROM QVH_FILE_JOURNAL").value(0), "0");
}

// Repeats the same correction from the same starting point with the kill one step later each time,
// then lets a normal engine start and looks at what is left. The statement below prepares the
// store: for rows with any of the low 16 bits of processStatus set, it clears those bits and sets
// bit 31, so a status of 5 becomes 2147483648.
TEST_F(PageEdit, AKillAtAnyStepOfABookCorrectionLeavesTheScanBeforeOrAfterNeverBoth) {
    // The fixture's contents are in the middle of their recognition work, which every start of the
    // engine takes up again and which changes their rows and files: the loop starts from a library
    // whose work is done, so what changes is the correction's alone.
    ASSERT_EQ(run("sqlite3", {user.store, "UPDATE Content SET processStatus = (processStatus & ~65535) | "
                                          "2147483648 WHERE processStatus & 65535 != 0;"}),
              0);
    const auto& book = byTitle("Minutes of the spring meeting");
    const QString folder = QFileInfo(book.fullPath).path();
    // The three baselines cover the rows, the library tree and the managed companions. They are
    // taken while no engine runs, and a round that was undone has to match all three.
    const QStringList storeBefore = contentRows();
    const QStringList libraryBefore = treeHash(library, true);
    const QStringList managedBefore = managedFolders();
    // Lies beside the home and not inside it, so removing the home in each round leaves the copy
    // whole.
    const QString snapshot = user.home + ".before";
    ASSERT_EQ(run("cp", {"-a", user.home, snapshot}), 0);
    const QString session = work + "/book";
    int befores = 0, afters = 0;
    bool completed = false;
    // The number of steps is not known here, so n grows until a round gets through without being
    // killed. The limit of 400 only makes sure that the loop ends.
    for (int n = 1; n <= 400 && !completed; ++n) {
        SCOPED_TRACE(n);
        // The home is replaced as a whole, since the round before may have left it corrected. It
        // must be back before bookPage runs, which reads the garden picture from the library.
        ASSERT_EQ(run("rm", {"-rf", user.home}), 0);
        ASSERT_EQ(run("cp", {"-a", snapshot, user.home}), 0);
        // The working folder as the editor leaves it, made again for each run.
        QDir(session).removeRecursively();
        bookPage(session, 1, "3-1.raw");
        bookPage(session, 2, "3-2.raw");
        ASSERT_TRUE(writeFile(session + "/settings.plist", "<plist/>"));
        {
            QProcessEnvironment fault;
            fault.insert("QV_FS_FAULT", QString("kill@%1").arg(n));
            // Lives only inside this block, so it is gone before the next engine starts on the
            // same home.
            Engine killed(user, fault);
            // A kill may come before the engine serves (its start makes changes too).
            waitUntil(
                [&] {
                    // Waits for either outcome, so a kill during the start ends the wait at once
                    // and does not use up the ten seconds.
                    return killed.exited() || QVXPCService::registeredProcessID(
                                                  qv::xpc::QVXPC_PROCESS_DBREGISTE) == killed.pid();
                },
                10000);
            // An engine killed while starting never gets the request; such a round still counts
            // and must show the library unchanged.
            if (!killed.exited()) {
                auto peer = homeApplication({bookRequest(book, session)});
                waitUntil(
                    [&] {
                        return killed.exited() ||
                               !withAction(peer->records(), "ACTION_BOOK_HOSEI_RE").isEmpty();
                    },
                    60000);
                // An engine still running after the wait has not met its kill, so this is the last
                // round and its reply must report success.
                completed = !killed.exited();
                if (completed) {
                    ASSERT_EQ(withAction(peer->records(), "ACTION_BOOK_HOSEI_RE")
                                  .value(0)
                                  .toMap()
                                  .value("ERROR_CODE")
                                  .toLongLong(),
                              0);
                }
            }
            if (!completed) {
                ASSERT_TRUE(killed.exited()) << "the engine ended by the kill";
            }
        }
        // The next start takes an unfinished change back.
        {
            // Runs without a fault and is stopped before anything is compared, so no engine is
            // changing the store or the files during the checks.
            Engine next(user);
            ASSERT_TRUE(next.serving());
            next.stop();
        }
        // The rows decide which side the round is on, and the files must then agree with them. Old
        // rows with new files, or the reverse, would be the mixture this test rules out.
        if (contentRows() == storeBefore) {
            ++befores;
            EXPECT_EQ(treeHash(library, true), libraryBefore);
            EXPECT_EQ(managedFolders(), managedBefore);
        } else {
            // The new content must be complete and nothing of the scan may remain: no row, no file
            // and no managed folder under its id.
            ++afters;
            EXPECT_EQ(recordsTitled("Corrected minutes").size(), 1);
            EXPECT_EQ(sql("SELECT count(*) FROM Content WHERE contentId = '" + book.contentId + "'").value(0),
                      "0");
            EXPECT_FALSE(QFileInfo::exists(book.fullPath));
            EXPECT_FALSE(managedFolders().join(' ').contains(book.contentId));
            EXPECT_TRUE(QFileInfo::exists(folder + "/Corrected minutes.jpg"));
            EXPECT_TRUE(QFileInfo::exists(folder + "/Corrected minutes_001.jpg"));
        }
        EXPECT_EQ(sql("SELECT count(*) FROM QVH_FILE_JOURNAL").value(0), "0");
        // The staging folders have names that begin with a dot, so they are listed only with
        // QDir::Hidden; without it this check would pass whatever was left.
        EXPECT_TRUE(QDir(library).entryList({".qvstage-*"}, QDir::Hidden | QDir::Dirs).isEmpty());
        // Stops at the first bad step, because the next round would replace the home; the trace
        // gives its n.
        if (HasFailure()) break;
    }
    // Without a completed round the loop ran into its limit, and the later steps were never tried.
    EXPECT_TRUE(completed);
    // At least four rounds must end with the old rows, or the kills hardly reached the work to be
    // undone.
    EXPECT_GT(befores, 3) << "kills inside the correction";
    // The completed round counts here too, so one is enough even if no kill falls after the change
    // has become final.
    EXPECT_GE(afters, 1);
    run("rm", {"-rf", snapshot});
}
