// The earlier organizer's documents through the real program: registered in place in their linked
// folders with their thumbnails, JPEG pages and page records; the results read with sqlite3,
// plistutil and cmp.
#include "ConvertProgram.h"

#include "qv/plist/QtPlist.h"

#include <sys/time.h>
#include <sys/xattr.h>

using namespace qv::reg::testing;

namespace {

using ConvertOrganizer = ConvertProgram;

QString xml(const QString& plist) {
    QProcess p;
    p.start("plistutil", {"-f", "xml", "-i", plist});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The managed folder of a kind ("thumbnail", "raw", "profile") of a content: .../<kind>/<fan>/<id>.
QString managed(const UserHome& user, const char* kind, const QString& contentId) {
    QDirIterator it(user.suite + "/Managed", QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString d = it.next();
        if (QFileInfo(d).fileName() == contentId && d.contains("/" + QString::fromLatin1(kind) + "/"))
            return d;
    }
    return "(no " + QString::fromLatin1(kind) + " folder of " + contentId + ")";
}

TEST_F(ConvertOrganizer, DocumentsGoInWhereTheyLieWithTheirRecords) {
    const QString homeID = homeFolderID();
    const QString docs = old->folders[0], books = old->folders[1];
    // A collection of a long name, and a book whose file changed after the organizer recorded it.
    const QString longName = docs + "/" + QString(70, u'L') + ".qvjpgs";
    ASSERT_TRUE(QDir().mkpath(longName));
    ASSERT_TRUE(QFile::copy(old->collection + "/1.jpg", longName + "/1.jpg"));
    const QString touched = old->books[1].document;
    const struct timeval later[2] = {{2000000000, 0}, {2000000000, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(touched).constData(), later), 0);
    // A record whose crop mode is none of the organizer's.
    const QString odd = books + "/Odd.pdf";
    ASSERT_TRUE(QFile::copy(old->books[0].document, odd));
    QDir().mkpath(books + "/.organizerraw/Odd.pdf");
    QDir().mkpath(books + "/.organizer/Odd.pdf");
    QVariantMap oddRecord = qv::plist::readPlist(old->books[0].records[0]).toMap();
    oddRecord.insert("Crop Mode", 6);
    ASSERT_TRUE(qv::plist::writePlist(books + "/.organizerraw/Odd.pdf/bookInfo_1.plist", oddRecord,
                                      qv::plist::Format::Xml));
    const QFileInfo oddInfo(odd);
    ASSERT_TRUE(qv::plist::writePlist(
        books + "/.organizer/Odd.pdf/info.plist",
        QVariantMap{{"Common", QVariantMap{{"OriginalUpdateDate", oddInfo.lastModified().toUTC()},
                                           {"OriginalFileSize", double(oddInfo.size())}}}},
        qv::plist::Format::Xml));

    // A document whose name holds a colon.
    const QString colon = docs + "/Plan:B.pdf";
    ASSERT_TRUE(QFile::copy(old->pdf, colon));
    // A document outside the earlier library.
    const QString outside = user.home + "/outside.pdf";
    ASSERT_TRUE(QFile::copy(old->pdf, outside));
    auto got = convert({message("QVHC_LINK_FOLDER", "docs",
                                {{"QVHC_SRC_FOLDER_PATH", docs}, {"QVHC_PARENT_FOLDER_ID", homeID}})});
    const QString docsID = got["docs"].value("QVHC_CREATED_FOLDER_ID").toString();
    ASSERT_FALSE(docsID.isEmpty()) << lines(got["docs"]).join('\n').toStdString();
    got = convert({message("QVHC_LINK_FOLDER", "books",
                           {{"QVHC_SRC_FOLDER_PATH", books}, {"QVHC_PARENT_FOLDER_ID", docsID}})});
    const QString booksID = got["books"].value("QVHC_CREATED_FOLDER_ID").toString();
    ASSERT_FALSE(booksID.isEmpty()) << lines(got["books"]).join('\n').toStdString();
    // The desktop's keywords of the PDF, a part in two of them.
    const QByteArray tags = "Plans;Old,Old;New";
    ASSERT_EQ(::setxattr(QFile::encodeName(old->pdf).constData(), "user.xdg.tags", tags.constData(),
                         size_t(tags.size()), 0),
              0);
    auto organizer = [&](const char* session, const QString& path, const QString& parent) {
        return message("QVHC_CONVERT_ORGANIZER", session,
                       {{"QVHC_SRC_FILE_PATH", path},
                        {"QVHC_PARENT_FOLDER_ID", parent},
                        {"QVHC_SRC_ROOT_FOLDER", old->root},
                        {"CONVERT_KEYWORD", true}});
    };
    got = convert({organizer("pdf", old->pdf, docsID), organizer("pages", old->collection, docsID),
                   organizer("mixed", old->pngInJpeg, docsID), organizer("long", longName, docsID),
                   organizer("lr", old->books[0].document, booksID),
                   organizer("rl", old->books[1].document, booksID),
                   organizer("cut", old->books[2].document, booksID), organizer("odd", odd, booksID),
                   organizer("outside", outside, booksID), organizer("colon", colon, docsID)});
    for (const char* s : {"pdf", "pages", "mixed", "long", "lr", "rl", "cut", "odd"})
        EXPECT_EQ(got[s].value("ERROR_CODE").toLongLong(), 0) << s << lines(got[s]).join('\n').toStdString();
    // The odd record is refused and the document goes in without its records.
    EXPECT_TRUE(lines(got["odd"]).join('\n').contains("Failed to hardlink bookInfo_*.plist. file=" + odd))
        << lines(got["odd"]).join('\n').toStdString();
    stopEngine();

    const auto row = [&](const QString& where, const QString& what) {
        return sql("SELECT " + what + " FROM Content c WHERE " + where);
    };
    // Documents stay where they are, in their linked folders.
    EXPECT_EQ(row("c.title = 'Plan A'",
                  "(SELECT folderId FROM Folder WHERE Z_PK = c.contentFolder) || '|' || c.fileName"),
              docsID + "|Plan A.pdf");
    EXPECT_TRUE(QFileInfo(old->pdf).isFile());
    EXPECT_FALSE(QFileInfo::exists(home + "/Plan A.pdf"));
    const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(row("c.title = 'Plan A'", "CAST(c.modifiedDate AS INTEGER)"),
              QString::number(epoch.secsTo(old->pdfUpdated)));
    // The keywords as the memo, each part at its first place; a document without keywords has none.
    EXPECT_EQ(row("c.title = 'Plan A'", "c.documentMemo"), "Plans Old New");
    EXPECT_EQ(row("c.title = 'Cut'", "c.documentMemo"), "");
    // The organizer's thumbnail is taken over.
    const QString pdfId = row("c.title = 'Plan A'", "c.contentId");
    EXPECT_EQ(qv::reg::testing::run("cmp", {docs + "/.organizer/Plan A.pdf/1.jpg",
                                            managed(user, "thumbnail", pdfId) + "/1.thumbnail.jpg"}),
              0);

    // Colons and slashes of a name become underscores in its title; the document keeps its name.
    EXPECT_EQ(row("c.title = 'Plan_B'", "c.fileName"), "Plan:B.pdf");
    // A collection: a linked folder, its pages in order, summed pages and size, a thumbnail each.
    const QString pages = row("c.title = 'Pages' AND c.docCollection IS NULL", "c.Z_PK");
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(row("c.Z_PK = " + pages, "c.fileType || '|' || c.totalPages || '|' || (c.fileSize = (SELECT "
                                       "sum(fileSize) FROM Content WHERE "
                                       "docCollection = c.Z_PK)) || '|' || (SELECT f.indexPath FROM Folder f "
                                       "WHERE f.Z_PK = c.contentFolder)"),
              "3|3|1|" + QUrl::fromLocalFile(old->collection).toString(QUrl::FullyEncoded) + "/");
    EXPECT_EQ(sql("SELECT group_concat(pageNumber || ':' || fileType || ':' || fileName, ',') FROM (SELECT * "
                  "FROM Content "
                  "WHERE docCollection = " +
                  pages + " ORDER BY pageNumber)"),
              "1:2:1.jpg,2:2:2.jpg,3:2:3.jpg");
    const QString pagesId = row("c.Z_PK = " + pages, "c.contentId");
    EXPECT_EQ(QDir(managed(user, "thumbnail", pagesId)).entryList(QDir::Files),
              (QStringList{"1.thumbnail.jpg", "2.thumbnail.jpg", "3.thumbnail.jpg"}));
    // PNG data named .jpg is no page.
    EXPECT_EQ(sql("SELECT totalPages FROM Content WHERE title = 'Mixed' AND docCollection IS NULL"), "2");
    EXPECT_EQ(sql("SELECT count(*) FROM Content WHERE title = '" + QString(64, u'L') + "'"), "1");

    // Book pages: one raw page per record named by sheet and side, the records rewritten in the raw
    // folder with full paths and the scan-settings file's path, the settings from the archive.
    struct Book {
        const char* title;
        QString raws; // sheetNumber-sheetSide:pageNumber of the raw entries, in order
        QStringList rawFiles;
    };
    for (const Book& b : {Book{"Split LR",
                               "1-1:0,1-2:0",
                               {"1-1.raw", "1-2.raw", "1.dat", "1.plist", "2.dat", "2.plist", "ResultFiles"}},
                          Book{"Cut", "1-1:1,2-1:2", {"1.plist", "2.plist", "ResultFiles"}}}) {
        SCOPED_TRACE(b.title);
        const QString pk = row(QString("c.title = '%1'").arg(b.title), "c.Z_PK");
        const QString id = row("c.Z_PK = " + pk, "c.contentId");
        EXPECT_EQ(sql("SELECT group_concat(sheetNumber || '-' || sheetSide || ':' || pageNumber, ',') FROM "
                      "(SELECT * FROM "
                      "RAWData WHERE content = " +
                      pk + " ORDER BY Z_PK)"),
                  b.raws);
        const QString raw = managed(user, "raw", id);
        EXPECT_EQ(QDir(raw).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), b.rawFiles);
        const QString settings = managed(user, "profile", id) + "/QvhImgScanSettings.plist";
        EXPECT_EQ(row("c.Z_PK = " + pk, "(SELECT scanDataPath FROM ScanInfo s WHERE s.Z_PK = c.scanInfo)"),
                  settings);
        const QString record = xml(raw + "/1.plist");
        EXPECT_TRUE(record.contains("<key>Scanned Settings</key>\n\t<string>" + settings + "</string>"))
            << record.toStdString();
        EXPECT_TRUE(record.contains("<string>" + raw + "/ResultFiles/1.res</string>"))
            << record.toStdString();
        EXPECT_TRUE(record.contains("<key>Scanned Index</key>\n\t<integer>1</integer>"))
            << record.toStdString();
        const QString scan = xml(settings);
        EXPECT_EQ(scan.count("<key>File Format</key>\n\t\t<integer>1</integer>"), 4) << scan.toStdString();
        EXPECT_TRUE(scan.contains("<key>Dark Mode</key>\n\t<integer>0</integer>"));
        EXPECT_TRUE(scan.contains("<key>Katamuki hosei</key>\n\t\t<integer>1</integer>"));
        EXPECT_TRUE(scan.contains("<key>Contents Correct</key>\n\t<integer>3</integer>"));
        // The organizer's own records are as they were.
        EXPECT_TRUE(xml(old->books[0].records[0]).contains("<key>Scanned Settings</key>\n\t<data>"));
    }
    EXPECT_EQ(qv::reg::testing::run(
                  "cmp", {old->books[0].recordFolder + "/Original/1.jpg",
                          managed(user, "raw", row("c.title = 'Split LR'", "c.contentId")) + "/1-1.raw"}),
              0);
    // The touched book and the odd one go in without raw pages; the document outside the earlier
    // library is refused.
    for (const char* title : {"Split RL", "Odd"})
        EXPECT_EQ(sql(QString("SELECT count(*) FROM RAWData r JOIN Content c ON r.content = c.Z_PK WHERE "
                              "c.title = '%1'")
                          .arg(title)),
                  "0")
            << title;
    EXPECT_EQ(sql("SELECT count(*) FROM Content WHERE title = 'Split RL'"), "1");
    EXPECT_NE(got["outside"].value("ERROR_CODE").toLongLong(), 0);
    EXPECT_TRUE(lines(got["outside"]).value(0).startsWith("10 Failed to target file not found. path="))
        << lines(got["outside"]).join('\n').toStdString();
}

} // namespace

namespace {

// A book's conversion killed at any step of its disk changes is, after the next start, either not
// there at all or there with every file of its page records.
TEST_F(ConvertOrganizer, AKilledBookConversionIsBeforeOrAfter) {
    const QString homeID = homeFolderID();
    const auto linked =
        convert({message("QVHC_LINK_FOLDER", "books",
                         {{"QVHC_SRC_FOLDER_PATH", old->folders[1]}, {"QVHC_PARENT_FOLDER_ID", homeID}})});
    const QString booksID = linked.at("books").value("QVHC_CREATED_FOLDER_ID").toString();
    ASSERT_FALSE(booksID.isEmpty());
    const QVariantMap book = message("QVHC_CONVERT_ORGANIZER", "k",
                                     {{"QVHC_SRC_FILE_PATH", old->books[0].document},
                                      {"QVHC_PARENT_FOLDER_ID", booksID},
                                      {"QVHC_SRC_ROOT_FOLDER", old->root}});
    const QStringList whole{"1-1.raw", "1-2.raw", "1.dat", "1.plist", "2.dat", "2.plist", "ResultFiles"};
    engine->stop();
    bool finished = false;
    int step = 1;
    for (; step < 80 && !finished; ++step) {
        SCOPED_TRACE("kill@" + std::to_string(step));
        QProcessEnvironment kill;
        kill.insert("QV_FS_FAULT", QStringLiteral("kill@%1").arg(step));
        engine = std::make_unique<Engine>(user, kill);
        if (engine->serving()) {
            BusPeer peer("QvhConverter",
                         QStringList{"--name", QVXPC_PROCESS_DATA_CONVERT, "--send-file",
                                     QString(QVXPC_PROCESS_DBREGISTE) + ':' + messagesFile({book})},
                         QString());
            ASSERT_TRUE(peer.ready());
            const bool ended = waitUntil(
                [&] {
                    finished = !withAction(peer.records(), "QVHC_CONVERT_ORGANIZER_RE").isEmpty();
                    return finished || engine->exited();
                },
                60000);
            EXPECT_TRUE(ended) << "waited for the reply or the kill";
        }
        engine->stop();
        // The next start recovers what the kill left.
        start();
        engine->stop();
        const qint64 books = sql("SELECT count(*) FROM Content WHERE title = 'Split LR'").toLongLong();
        QStringList rawFolders;
        QDirIterator it(user.suite + "/Managed", {"1-1.raw"}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            rawFolders << QFileInfo(it.next()).path();
        EXPECT_EQ(rawFolders.size(), books) << rawFolders.join(',').toStdString();
        for (const QString& f : rawFolders)
            EXPECT_EQ(QDir(f).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), whole)
                << f.toStdString();
        EXPECT_EQ(sql("SELECT count(*) FROM QVH_FILE_JOURNAL"), "0");
        QDirIterator staged(user.suite + "/Managed", {".qvstage-*"}, QDir::AllEntries | QDir::Hidden,
                            QDirIterator::Subdirectories);
        EXPECT_FALSE(staged.hasNext()) << staged.next().toStdString();
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(step, 2) << "the conversion changed the disk";
}

} // namespace
