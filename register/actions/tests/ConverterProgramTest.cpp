// The data converter's items through the real QvhRegister on the test's private bus: a scripted
// peer plays the converter; what each item became is read with sqlite3, cmp and qpdf.
#include "../../app/tests/EngineProcess.h"
#include "PageSources.h"

#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

using namespace qv::xpc;
using qv::reg::testing::Engine;
using qv::reg::testing::messagesFile;
using qv::reg::testing::run;
using qv::reg::testing::UserHome;
using qv::reg::testing::withAction;
using qv::testing::BusPeer;
using qv::testing::waitUntil;

namespace {

using Sources = qv::reg::testing::PageSources;

// An earlier product's library: its files below one root folder.
struct OldLibrary {
    // The folder is made when the object is constructed, so each test that declares an OldLibrary
    // works on a root of its own.
    QString root = QString::fromStdString(qv::testing::makeTempDir("oldlib"));
    // Copies one file to a path relative to the root and returns the full path, which is the form
    // the messages carry. The parent folders are made first because QFile::copy does not make
    // them. It does not overwrite either, so each rel must be new within one library.
    QString put(const QString& rel, const QString& from) const {
        const QString to = root + '/' + rel;
        QDir().mkpath(QFileInfo(to).path());
        QFile::copy(from, to);
        return to;
    }
};

// ACTION and SESSIONID are inserted last, so they replace entries of the same name in keys. The
// session is what replies() later matches an answer by, so it has to differ between the messages
// of one batch.
QVariantMap message(const char* action, const QString& session, QVariantMap keys) {
    keys.insert("ACTION", QString::fromLatin1(action));
    keys.insert("SESSIONID", session);
    return keys;
}

// Each test gets a fresh user home and a running engine. The home outlives any single engine, so a
// test can stop the engine, start another with different environment variables, and find the same
// store and files again.
class Converter : public ::testing::Test {
protected:
    // Declared before home and engine: home is built from user.documents, and the engine is
    // destroyed before the user home it runs on.
    UserHome user;
    QString home = user.documents + "/Quvindra Zove folder";
    std::unique_ptr<Engine> engine;

    void SetUp() override { start(); }
    // The new Engine is constructed before the assignment destroys the old one, so a test that
    // restarts must call engine->stop() first. A failed assertion here leaves only start(), not
    // the test that called it.
    void start(const QProcessEnvironment& extra = {}) {
        engine = std::make_unique<Engine>(user, extra);
        ASSERT_TRUE(engine->serving());
        // Both signs are needed: the folder on disk and its row in the store, whose id the tests
        // use as a parent. The store is queried only once the folder exists.
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(home).isDir() && !homeFolderID().isEmpty(); }, 10000));
    }
    // The converter: sends the messages in order and records the replies.
    std::unique_ptr<BusPeer> converter(const QVariantList& messages) {
        // The peer takes the converter's own process name on the bus and is given a file of
        // messages addressed to the register process.
        auto peer = std::make_unique<BusPeer>(
            "QvhConverter",
            QStringList{"--name", QVXPC_PROCESS_DATA_CONVERT, "--send-file",
                        QString(QVXPC_PROCESS_DBREGISTE) + ':' + messagesFile(messages)},
            QString());
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_TRUE(peer->ready());
        return peer;
    }
    // The replies of the sessions, by session, once each has one.
    std::map<QString, QVariantMap> replies(BusPeer& peer, const QStringList& sessions) {
        // Holds the latest reply per session. The wait ends when the map is as large as the
        // session list, so a session listed twice would keep it waiting until the limit.
        std::map<QString, QVariantMap> out;
        waitUntil(
            [&] {
                // Every poll goes through all the records again, so the map is rebuilt rather than
                // added to.
                out.clear();
                for (const QVariant& r : peer.records()) {
                    const QVariantMap m = r.toMap();
                    // Only actions ending in _RE count as replies. A reply without a SESSIONID
                    // reads as the empty string, and so matches a caller that lists "" as a
                    // session.
                    if (m.value("ACTION").toString().endsWith("_RE") &&
                        sessions.contains(m.value("SESSIONID").toString()))
                        out[m.value("SESSIONID").toString()] = m;
                }
                return out.size() == size_t(sessions.size());
            },
            60000);
        // On a timeout each record that did arrive is reported as a failure, to show what came
        // instead. The map is returned incomplete, so callers assert its size before they look up
        // a session.
        if (out.size() != size_t(sessions.size()))
            for (const QVariant& r : peer.records())
                ADD_FAILURE() << "received " << r.toMap().value("ACTION").toString().toStdString() << " "
                              << r.toMap().value("SESSIONID").toString().toStdString();
        return out;
    }
    QString sql(const QString& statement) const { return qv::reg::testing::sqlText(user.store, statement); }
    // The home folder is the one without a parent. The result is empty until the engine has stored
    // that row, which is what start() waits for.
    QString homeFolderID() const {
        return sql("SELECT folderId FROM Folder WHERE parentFolder IS NULL LIMIT 1");
    }
    // Each error line is a list of strings, with the text at index 4. QList::value gives an empty
    // default for an index out of range, so a reply without that line yields "" instead of a
    // crash.
    static QString lineText(const QVariantMap& reply, int i) {
        return reply.value("QVHC_ERROR_STRINGS").toList().value(i).toStringList().value(4);
    }
    // The error number of the same line, at index 1. It is text, so tests compare it with "11" and
    // not with 11.
    static QString lineError(const QVariantMap& reply, int i) {
        return reply.value("QVHC_ERROR_STRINGS").toList().value(i).toStringList().value(1);
    }
    // Ends the engine by request and expects exit status 0. Tests call it before their last look
    // at the store and the folders, so nothing is still being written while they read.
    void stopEngine() {
        engine->terminate();
        EXPECT_EQ(engine->exitStatus(), 0);
    }
};

// A message that fails the check is answered with its refusal and changes nothing; a converter's
// message sent by another program is not taken for one.
TEST_F(Converter, RefusedMessagesAreAnsweredAndChangeNothing) {
    const OldLibrary old;
    // Counted before any message is sent; the same count at the end shows that no refused message
    // left a folder behind.
    const QString folders = sql("SELECT count(*) FROM Folder");
    // The text is the part of the error line before " : at "; what follows that mark is left open.
    struct Case {
        QVariantMap message;
        qint64 code;
        QString text;
    };
    // This folder really exists, so the expected refusal is about the colon in its name (33) and
    // not about a folder that cannot be reached (4), as in the "gone" case.
    const QString colon = old.root + "/A:B";
    QDir().mkpath(colon);
    const QString box = old.root + "/Box";
    QDir().mkpath(box);
    QString tooLong = old.root + '/';
    // Pads the path with x to exactly 181 characters: a prefix of 21 characters would get 160 of
    // them. The folder is created, so only the length is left to refuse.
    tooLong += QString(181 - tooLong.size(), u'x');
    QDir().mkpath(tooLong);
    // P is no folder's id, yet the expected texts speak of the action, path or name, so these
    // checks must answer before a parent is looked up. In s7 the source folder is a good one and
    // the alias name a/b is refused, though the text gives the source path. In s8 the image list
    // is a plain string, where the receipts further down pass a list.
    const std::vector<Case> cases{
        {QVariantMap{{"ACTION", "QVHC_CREATE_FOLDER"}, {"QVHC_CREATE_FOLDER_NAME", "X"}, {"SESSIONID", ""}},
         1, "TskErr_InvalidParam: Parameter error."},
        {message("QVHC_NO_SUCH", "s2", {}), 1, "TskErr_InvalidParam: Action=QVHC_NO_SUCH"},
        {message("QVHC_CONVERT_FILE", "s3", {{"QVHC_SRC_FILE_PATH", 5}, {"QVHC_PARENT_FOLDER_ID", "P"}}), 1,
         "TskErr_InvalidParam: Action=QVHC_CONVERT_FILE"},
        {message("QVHC_LINK_FOLDER", "s4",
                 {{"QVHC_SRC_FOLDER_PATH", old.root + "/gone"}, {"QVHC_PARENT_FOLDER_ID", "P"}}),
         4, "TskErr_FolderAccessError: Action=QVHC_LINK_FOLDER, path=" + old.root + "/gone"},
        {message("QVHC_LINK_FOLDER", "s5", {{"QVHC_SRC_FOLDER_PATH", colon}, {"QVHC_PARENT_FOLDER_ID", "P"}}),
         33,
         "TskErr_InvalidFolder: Folder name contains illegal char. Action=QVHC_LINK_FOLDER, path=" + colon},
        {message("QVHC_LINK_FOLDER", "s6",
                 {{"QVHC_SRC_FOLDER_PATH", tooLong}, {"QVHC_PARENT_FOLDER_ID", "P"}}),
         6, "TskErr_OverMaxLength Action=QVHC_LINK_FOLDER path=" + tooLong},
        {message("QVHC_LINK_ALIAS_FOLDER", "s7",
                 {{"QVHC_SRC_FOLDER_PATH", box}, {"QVHC_LINK_ALIAS_FOLDER_NAME", "a/b"}}),
         33,
         "TskErr_InvalidFolder: Folder name contains illegal char. Action=QVHC_LINK_ALIAS_FOLDER, path=" +
             box},
        {message("QVHC_CONVERT_RECEIPT", "s8",
                 {{"QVHC_SRC_ROOT_FOLDER", old.root},
                  {"QVHC_SRC_META", "{}"},
                  {"QVHC_SRC_IMAGE_META", "{}"},
                  {"QVHC_PARENT_FOLDER_ID", "P"}}),
         1, "TskErr_InvalidParam: Action=QVHC_CONVERT_RECEIPT"},
    };
    QVariantList messages;
    // Starts with the empty session of the first case, and the loop skips empty ones. Adding it
    // again would make nine sessions for eight possible map entries, and replies() would wait out
    // its limit.
    QStringList sessions{""};
    for (const Case& c : cases) {
        messages << c.message;
        if (!c.message.value("SESSIONID").toString().isEmpty())
            sessions << c.message.value("SESSIONID").toString();
    }
    // The same create-folder message from the home application, naming the converter in its payload.
    auto homeApp = qv::reg::testing::homeApplication(
        {message("QVHC_CREATE_FOLDER", "h1",
                 {{"QVHC_CREATE_FOLDER_NAME", "FromHome"}, {"SRC_NAME", QVXPC_PROCESS_DATA_CONVERT}})});
    auto peer = converter(messages);
    const auto got = replies(*peer, sessions);
    // Must stop the test here, since got.at() below throws for a session that has no reply.
    ASSERT_EQ(got.size(), size_t(sessions.size()));
    for (const Case& c : cases) {
        const QVariantMap r = got.at(c.message.value("SESSIONID").toString());
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(r.value("ERROR_CODE").toLongLong(), c.code);
        // A refusal is one line only; the unknown parent in the next test shows a failure that
        // gives two.
        ASSERT_EQ(r.value("QVHC_ERROR_STRINGS").toList().size(), 1);
        EXPECT_TRUE(lineText(r, 0).startsWith(c.text + " : at ")) << lineText(r, 0).toStdString();
    }
    // Something must have come back to the home application before the engine is stopped.
    // Otherwise the missing FromHome folder could just mean that its message had not been handled
    // yet.
    ASSERT_TRUE(waitUntil([&] { return !homeApp->records().isEmpty(); }, 20000));
    stopEngine();
    EXPECT_EQ(sql("SELECT count(*) FROM Folder"), folders);
    EXPECT_EQ(sql("SELECT count(*) FROM Content"), "0");
    EXPECT_FALSE(QFileInfo::exists(home + "/FromHome"));
}

// Folders, attached files, cards and receipts each become what the earlier product had, in the
// folder the converter names, with the converter told of each.
TEST_F(Converter, ItemsOfEveryKindBecomeFoldersAndContents) {
    const Sources& src = Sources::get();
    ASSERT_FALSE(src.pdf.isEmpty());
    // Both images are used by index below, so the test ends here if there are not two.
    ASSERT_EQ(src.jpegs.size(), 2);
    const OldLibrary old;
    const QString homeID = homeFolderID();
    ASSERT_FALSE(homeID.isEmpty());

    // This batch has to be answered before the next one is built, because the id of the new Boxes
    // folder is the parent that the later messages name. The library has no linked folders yet, so
    // c1 expects zero for both of its numbers.
    auto first =
        converter({message("QVHC_CREATE_FOLDER", "f1", {{"QVHC_CREATE_FOLDER_NAME", "Boxes"}}),
                   message("QVHC_CREATE_FOLDER", "f2", {{"QVHC_CREATE_FOLDER_NAME", ".."}}),
                   message("QVHC_COUNT_FOLDER_ALLOCATION", "c1", {{"QVHC_SRC_ROOT_FOLDER", old.root}}),
                   message("QVHC_CHECK_FOLDER_ALLOCATION", "k1", {{"QVHC_FETCH_FOLDER_PATH", home}})});
    auto got = replies(*first, {"f1", "f2", "c1", "k1"});
    ASSERT_EQ(got.size(), 4u);
    const QString boxID = got["f1"].value("QVHC_CREATED_FOLDER_ID").toString();
    EXPECT_EQ(got["f1"].value("ERROR_CODE").toLongLong(), 0);
    EXPECT_EQ(got["f1"].value("QVHC_CREATED_FOLDER_NAME"), "Boxes");
    EXPECT_EQ(sql("SELECT name FROM Folder WHERE folderId = '" + boxID + "'"), "Boxes");
    EXPECT_TRUE(QFileInfo(home + "/Boxes").isDir());
    // A name of full stops only loses them all.
    EXPECT_EQ(got["f2"].value("ERROR_CODE").toLongLong(), 0);
    EXPECT_EQ(got["f2"].value("QVHC_CREATED_FOLDER_NAME"), "NewFolder");
    EXPECT_EQ(got["c1"].value("COUNT").toLongLong(), 0);
    EXPECT_EQ(got["c1"].value("FOLDER_RELATION").toLongLong(), 0);
    EXPECT_EQ(got["k1"].value("IS_ALLOCATION"), false);
    first.reset(); // one converter on the bus at a time

    const QString pdf = old.put("Docs/Plan A.pdf", src.pdf);
    // The messages give only the names of the card and receipt images together with the library's
    // root, so the subfolders chosen here are where the engine has to find them.
    const QString front = old.put("Images/C7_front.jpg", src.jpegs[0]);
    const QString page1 = old.put("qvrimg/body/r1.jpg", src.jpegs[0]);
    // The second page is a different picture from the first, so the comparisons at the end would
    // notice swapped pages.
    const QString page2 = old.put("qvrimg/body/r2.jpg", src.jpegs[1]);
    // Gives {"ImageFile":"r2.jpg","PageNumber":2,"DeleteTarget":0}. The first page's entry leaves
    // DeleteTarget out, and both are expected to be converted.
    const QString image = [](const char* file, int page) {
        return QStringLiteral(R"({"ImageFile":"%1","PageNumber":%2,"DeleteTarget":0})").arg(file).arg(page);
    }("r2.jpg", 2);
    const QString image1 = QStringLiteral(R"({"ImageFile":"r1.jpg","PageNumber":1})");
    // An organizer document with its book-info list, and a collection of JPEG pages.
    const QString scan = old.put("Box/scan.pdf", src.pdf);
    const QDateTime updated(QDate(2015, 3, 4), QTime(5, 6, 7), Qt::UTC);
    // The book info lies in a hidden .organizer folder beside the document, in a subfolder named
    // after the document's file.
    QDir().mkpath(old.root + "/Box/.organizer/scan.pdf");
    qv::plist::writePlist(
        old.root + "/Box/.organizer/scan.pdf/info.plist",
        QVariantMap{{"Common", QVariantMap{{"OriginalUpdateDate", updated}, {"TotalPage", 1}}}},
        qv::plist::Format::Xml);
    old.put("Box/Pages.qvjpgs/p1.jpg", src.jpegs[0]);
    old.put("Box/Pages.qvjpgs/p2.jpg", src.jpegs[1]);
    // a1 and a2 send the same file and differ in the parent only. r2 has no Vendor_Name and a date
    // without leading zeros, and its title is expected to show placeholders for both. o2 names a
    // folder of JPEG pages where o1 names a PDF.
    auto second = converter(
        {message("QVHC_CONVERT_FILE", "a1",
                 {{"QVHC_SRC_FILE_PATH", pdf},
                  {"QVHC_PARENT_FOLDER_ID", boxID},
                  {"QVHC_TAGS", QStringList{"Old", "Plans"}}}),
         message("QVHC_CONVERT_FILE", "a2",
                 {{"QVHC_SRC_FILE_PATH", pdf}, {"QVHC_PARENT_FOLDER_ID", "NO-SUCH-FOLDER"}}),
         message(
             "QVHC_CONVERT_NOMIRO", "n1",
             {{"QVHC_SRC_META",
               R"({"company":"Acme","full_name":"Ann Lee","cardid":"C7","face_image_file":"C7_front.jpg"})"},
              {"QVHC_SRC_ROOT_FOLDER", old.root},
              {"QVHC_PARENT_FOLDER_ID", boxID}}),
         message(
             "QVHC_CONVERT_RECEIPT", "r1",
             {{"QVHC_SRC_META",
               R"({"ReceiptID":9,"ReceiptDate":"2016-04-01 10:22:00","Vendor_Name":"Shop/One","Amount":"1","Tax":"0","OCRPageNumber":1,"Unchecked":0})"},
              {"QVHC_SRC_ROOT_FOLDER", old.root},
              {"QVHC_SRC_IMAGE_META", QStringList{image1, image}},
              {"QVHC_PARENT_FOLDER_ID", boxID}}),
         message(
             "QVHC_CONVERT_RECEIPT", "r2",
             {{"QVHC_SRC_META",
               R"({"ReceiptID":10,"ReceiptDate":"2016-4-1","Amount":"1","Tax":"0","OCRPageNumber":1,"Unchecked":0})"},
              {"QVHC_SRC_ROOT_FOLDER", old.root},
              {"QVHC_SRC_IMAGE_META", QStringList{R"({"ImageFile":"../../etc/passwd","PageNumber":1})"}},
              {"QVHC_PARENT_FOLDER_ID", boxID}}),
         message("QVHC_CONVERT_ORGANIZER", "o1",
                 {{"QVHC_SRC_FILE_PATH", scan}, {"QVHC_PARENT_FOLDER_ID", boxID}}),
         message(
             "QVHC_CONVERT_ORGANIZER", "o2",
             {{"QVHC_SRC_FILE_PATH", old.root + "/Box/Pages.qvjpgs"}, {"QVHC_PARENT_FOLDER_ID", boxID}})});
    got = replies(*second, {"a1", "a2", "n1", "r1", "r2", "o1", "o2"});
    ASSERT_EQ(got.size(), 7u);
    // a2 is left out because it has to fail. r2 stays in: its unusable image adds an error line,
    // but the code is still 0.
    for (const char* s : {"a1", "n1", "r1", "r2", "o1", "o2"})
        EXPECT_EQ(got[s].value("ERROR_CODE").toLongLong(), 0)
            << s << " " << lineText(got[s], 0).toStdString();
    EXPECT_EQ(got["a1"].value("QVHC_TAGS").toStringList(), (QStringList{"Old", "Plans"}));
    EXPECT_EQ(got["a1"].value("QVHC_PARENT_FOLDER_ID"), boxID);

    // An unknown parent: two lines, the first naming the file with the folder's error number.
    EXPECT_NE(got["a2"].value("ERROR_CODE").toLongLong(), 0);
    ASSERT_EQ(got["a2"].value("QVHC_ERROR_STRINGS").toList().size(), 2);
    EXPECT_TRUE(lineText(got["a2"], 0).startsWith("Parent folder fetch failed. filepath=" + pdf));
    EXPECT_EQ(lineError(got["a2"], 0), "11");
    EXPECT_TRUE(lineText(got["a2"], 1).startsWith("DataConvertAction Error. actionName=QVHC_CONVERT_FILE"));
    EXPECT_EQ(lineError(got["a2"], 1), "-1");
    // A receipt image outside the earlier library is never read: the receipt goes in without it.
    EXPECT_TRUE(lineText(got["r2"], 0).startsWith("Receipt image not exist."));
    stopEngine();

    const QString box = home + "/Boxes";
    // The docCollection condition drops the pages inside a collection, which are Content rows too,
    // so only the items themselves are listed.
    const QString inBox = "FROM Content c JOIN Folder f ON c.contentFolder = f.Z_PK WHERE f.folderId = '" +
                          boxID + "' AND c.docCollection IS NULL";
    // Six rows for seven messages, in the order sent, since a2 stored nothing. ifnull is needed
    // because joining a NULL file name with || would make the whole row NULL. The receipt's title
    // keeps the slash of Shop/One.
    EXPECT_EQ(sql("SELECT c.docType || '|' || c.title || '|' || ifnull(c.fileName, '') " + inBox +
                  " ORDER BY c.Z_PK"),
              "1|Plan A|Plan A.pdf\n"
              "3|Acme_Ann Lee|Acme_Ann Lee.jpg\n"
              "4|2016-04-01_Shop/One|\n"
              "4|(Receipt date)_(Store)|\n"
              "1|scan|scan.pdf\n"
              "1|Pages|");
    // The organizer's own modification date is kept (the store counts seconds from 2001); the
    // collection holds its two pages.
    const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    // From 2001-01-01 to 2015-03-04 05:06:07 UTC is 5175 days and 18367 seconds, so the expected
    // value is 447138367. The cast drops any fraction.
    EXPECT_EQ(sql("SELECT CAST(modifiedDate AS INTEGER) FROM Content WHERE title = 'scan'"),
              QString::number(epoch.secsTo(updated)));
    EXPECT_EQ(sql("SELECT count(*) FROM Content WHERE docCollection = (SELECT Z_PK FROM Content WHERE title "
                  "= 'Pages' "
                  "AND docCollection IS NULL)"),
              "2");
    // cmp exits with 0 only when the two files are equal byte for byte, so the PDF was copied and
    // not rewritten.
    EXPECT_EQ(run("cmp", {pdf, box + "/Plan A.pdf"}), 0);
    EXPECT_EQ(run("qpdf", {"--check", box + "/Plan A.pdf"}), 0);
    EXPECT_EQ(run("cmp", {front, box + "/Acme_Ann Lee.jpg"}), 0);
    EXPECT_EQ(sql("SELECT company || '|' || fullName FROM Content WHERE title = 'Acme_Ann Lee'"),
              "Acme|Ann Lee");
    // The receipt's two images in page order, under its file name; its date from the receipt.
    EXPECT_EQ(run("cmp", {page1, box + "/2016-04-01_Shop_One.jpg"}), 0);
    // The first image has the plain name and the next gets _001. The slash that the title keeps is
    // an underscore in the file names.
    EXPECT_EQ(run("cmp", {page2, box + "/2016-04-01_Shop_One_001.jpg"}), 0);
    EXPECT_TRUE(sql("SELECT receiptDate FROM Content WHERE title = '2016-04-01_Shop/One'").length() > 0);
    // The tags sent with a1 are stored as labels, tied to the content through the join table:
    // Z_SRC is the content and Z_DST the label.
    EXPECT_EQ(sql("SELECT group_concat(l.name) FROM Label l JOIN Z_Content_labels j ON j.Z_DST = l.Z_PK JOIN "
                  "Content c "
                  "ON j.Z_SRC = c.Z_PK WHERE c.title = 'Plan A'"),
              "Old,Plans");
    EXPECT_EQ(sql("SELECT count(*) FROM QVH_FILE_JOURNAL"), "0");
    // The earlier library is as it was.
    EXPECT_TRUE(QFileInfo(pdf).isFile() && QFileInfo(page1).isFile() && QFileInfo(page2).isFile());
}

// A full disk stops the conversion at once; the conversions waiting behind it are answered too,
// and nothing is kept of any.
TEST_F(Converter, AFullDiskStopsTheConversionAndAnswersTheWaitingOnes) {
    const Sources& src = Sources::get();
    ASSERT_FALSE(src.pdf.isEmpty());
    const OldLibrary old;
    const QString pdf = old.put("Docs/d.pdf", src.pdf);
    const QString homeID = homeFolderID();
    // The first engine has already made the home folder and its row, so start() can succeed a
    // second time even though disk changes now fail.
    engine->stop();
    QProcessEnvironment full;
    // 28 is ENOSPC, the system's error for a device with no space left.
    full.insert("QV_FS_FAULT", "errno:28@1+");
    start(full);
    QVariantList messages;
    QStringList sessions;
    for (int i = 1; i <= 3; ++i) {
        // The same file three times into one folder, sent together, so that the later ones are
        // queued when the first meets the full disk.
        messages << message("QVHC_CONVERT_FILE", QStringLiteral("d%1").arg(i),
                            {{"QVHC_SRC_FILE_PATH", pdf}, {"QVHC_PARENT_FOLDER_ID", homeID}});
        sessions << QStringLiteral("d%1").arg(i);
    }
    auto peer = converter(messages);
    const auto got = replies(*peer, sessions);
    ASSERT_EQ(got.size(), 3u);
    // All three carry the same code 2; the waiting ones are not answered with an error of their
    // own.
    for (const QString& s : sessions)
        EXPECT_EQ(got.at(s).value("ERROR_CODE").toLongLong(), 2) << s.toStdString();
    stopEngine();
    EXPECT_EQ(sql("SELECT count(*) FROM Content"), "0");
    EXPECT_FALSE(QFileInfo::exists(home + "/d.pdf"));
}

// A receipt conversion killed at any step of its disk changes is, after the next start, either
// not there at all or there with both its images.
TEST_F(Converter, AKilledReceiptConversionIsBeforeOrAfter) {
    const Sources& src = Sources::get();
    ASSERT_EQ(src.jpegs.size(), 2);
    const OldLibrary old;
    old.put("qvrimg/body/1.jpg", src.jpegs[0]);
    old.put("qvrimg/body/2.jpg", src.jpegs[1]);
    const QString homeID = homeFolderID();
    // Built once and sent again at every step, so every receipt that goes in has the same date and
    // store and competes for the same file names.
    const QVariantMap receipt = message(
        "QVHC_CONVERT_RECEIPT", "k",
        {{"QVHC_SRC_META",
          R"({"ReceiptID":1,"ReceiptDate":"2020-01-02","Vendor_Name":"V","Amount":"1","Tax":"0","OCRPageNumber":1,"Unchecked":0})"},
         {"QVHC_SRC_ROOT_FOLDER", old.root},
         {"QVHC_SRC_IMAGE_META",
          QStringList{R"({"ImageFile":"1.jpg","PageNumber":1})", R"({"ImageFile":"2.jpg","PageNumber":2})"}},
         {"QVHC_PARENT_FOLDER_ID", homeID}});
    engine->stop();
    // Each step kills the engine at one more disk change; a receipt that went in stays, and the
    // next one takes the next names, so the store always holds two images per receipt.
    bool finished = false;
    // Declared outside the loop because its last value is checked at the end.
    int step = 1;
    for (; step < 60 && !finished; ++step) {
        SCOPED_TRACE("kill@" + std::to_string(step));
        QProcessEnvironment kill;
        kill.insert("QV_FS_FAULT", QStringLiteral("kill@%1").arg(step));
        // start() is not used here: the kill may come while the engine is still starting, and its
        // assertions would then fail the test. serving() decides whether there is anyone to send
        // to.
        engine = std::make_unique<Engine>(user, kill);
        if (engine->serving()) {
            auto peer = converter({receipt});
            waitUntil(
                [&] {
                    // The wait ends on a reply, which also ends the loop after this step, or on
                    // the engine's death, which leads to a kill one change later.
                    finished = !withAction(peer->records(), "QVHC_CONVERT_RECEIPT_RE").isEmpty();
                    return finished || engine->exited();
                },
                60000);
        }
        engine->stop();
        // The next start recovers what the kill left.
        start();
        engine->stop();
        const qint64 receipts =
            sql("SELECT count(*) FROM Content WHERE docType = 4 AND docCollection IS NULL").toLongLong();
        // Matches the images of all steps so far. No receipt means no files, and one receipt means
        // two; an odd number would be half a conversion.
        const QStringList files = QDir(home).entryList({"2020-01-02_V*.jpg"}, QDir::Files);
        EXPECT_EQ(files.size(), 2 * receipts) << files.join(',').toStdString();
        EXPECT_EQ(sql("SELECT count(*) FROM QVH_FILE_JOURNAL"), "0");
        // QDir::Hidden is needed to list these folders, whose names begin with a full stop.
        EXPECT_TRUE(QDir(home).entryList({".qvstage-*"}, QDir::Hidden | QDir::Dirs).isEmpty());
    }
    // If this fails, 59 steps were not enough to get past the last disk change.
    EXPECT_TRUE(finished);
    // The loop adds one after the step that finished: finishing at step 1 would leave 2 here and
    // fail. So at least the first kill must have stopped the conversion.
    EXPECT_GT(step, 2) << "the conversion changed the disk";
}

} // namespace
