// The real QvhRegister copying and moving contents of a small real library for the home
// application (a scripted bus peer): each outcome read from the disk (cmp, stat, qpdf) and from
// the store file (sqlite3), not only from the reply.
#include "EngineProcess.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/LibraryFixture.h"

#include "TaskVocabulary.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qv::xpc;
using qv::reg::testing::Engine;
using qv::reg::testing::messagesFile;
using qv::reg::testing::run;
using qv::reg::testing::UserHome;
using qv::testing::BusPeer;
using qv::testing::waitUntil;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

qint64 taskCode(qv::reg::ActionErr e) {
    return raw(qv::reg::convertActionErrorToTaskError(e));
}

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

bool sameBytes(const QString& a, const QString& b) {
    return run("cmp", {"-s", a, b}) == 0;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every file below `root` (relative path, size, checksum), sorted: the disk as the test sees it.
QStringList treeHash(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        // The recognition's progress record carries the engine's process id, which each start changes.
        if (p.endsWith(".sqlite") || p.contains(".sqlite-") || p.contains("/Logs/") ||
            p.contains("/ProgressInfo/"))
            continue;
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        out << QDir(root).relativeFilePath(p) + ' ' +
                   QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
    }
    out.sort();
    return out;
}

class ContentActions : public ::testing::Test {
protected:
    UserHome user;
    std::vector<qv::testing::LibraryContent> contents;
    QString library, dest, homeFolderID, destFolderID;
    QString collectionID, collectionContentID, labelID;
    QStringList pageFiles;
    std::unique_ptr<Engine> engine;

    QString managed(const char* kind, const QString& contentID) const {
        return user.suite + "/Managed/Content/" + kind + "/" + contentID.left(2) + "/" + contentID;
    }

    void SetUp() override {
        QString error;
        auto fixture = qv::testing::LibraryFixture::make(user.suite, &error);
        ASSERT_TRUE(fixture) << error.toStdString();
        contents = fixture->contents();
        library = fixture->libraryFolder();
        dest = library + "/Dest";
        ASSERT_TRUE(QDir().mkpath(dest));
        // A three-page collection with its raw data: page lists 1, 2 and 4, a bookmark, another
        // list, a result folder and a raw image; two raw-data records, an extracted date and a
        // label.
        for (int i = 1; i <= 3; ++i) {
            pageFiles << library + QString("/Pages_p%1.jpg").arg(i);
            ASSERT_TRUE(QFile::copy(contents.at(2).fullPath, pageFiles.back()));
        }
        fixture->stack().performAndWait(
            [&](qv::db::TransactionContext& t) {
                using namespace qv::db;
                const auto home = t.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(nullptr));
                auto d = t.create<QVFolderMO>();
                d->setValue("name", QStringLiteral("Dest"));
                d->setValue("folderType", 1);
                d->setValue("indexPath", fileURLForPath(dest, true));
                d->setObject("parentFolder", home.front());
                auto label =
                    t.create<QVLabelMO>([](QVLabelMO& l) { l.setValue("name", QStringLiteral("Work")); });
                auto c = t.create<QVContentMO>(QVEntityName::document);
                c->setValue("title", QStringLiteral("Pages"));
                c->setValue("fileType", 3);
                c->setValue("totalPages", 3);
                c->setObject("contentFolder", home.front());
                c->setObjects("labels", {label});
                std::vector<ObjectPtr> raws;
                for (int s = 1; s <= 2; ++s) {
                    auto r = t.create(QVEntityName::rawData);
                    r->setValue("sheetNumber", s);
                    r->setValue("sheetSide", 1);
                    raws.push_back(r);
                }
                c->setObjects("rawdatas", raws);
                auto date = t.create(QVEntityName::extractedDateInfo);
                c->setObjects("extractedDateInfos", {date});
                for (int i = 1; i <= 3; ++i) {
                    auto p = t.create<QVContentMO>(QVEntityName::document);
                    p->setValue("fileName", QString("Pages_p%1.jpg").arg(i));
                    p->setValue("fileType", 2);
                    p->setObject("docCollection", c);
                }
                collectionContentID = c->stringValue("contentId");
            },
            [&](qv::db::TransactionContext&, const qv::db::SaveInfo& info) {
                for (const auto& [entity, objects] : info.inserted)
                    for (const auto& o : objects) {
                        if (o->value("contentId").toString() == collectionContentID)
                            collectionID = o->stringObjectID();
                        if (o->value("name").toString() == "Dest" && o->entity().name == "Folder")
                            destFolderID = o->stringObjectID();
                        if (o->value("name").toString() == "Work") labelID = o->stringObjectID();
                    }
            });
        homeFolderID = fixture->stack().performAndWait([&](qv::db::TransactionContext& t) {
            return t
                .fetchObjects<qv::db::QVFolderMO>(qv::db::FetchRequest::forClass<qv::db::QVFolderMO>(
                    qv::db::Predicate::equal(QStringLiteral("name"), QStringLiteral("Fixture"))))
                .front()
                ->stringObjectID();
        });
        ASSERT_FALSE(collectionID.isEmpty());
        ASSERT_FALSE(destFolderID.isEmpty());
        const QString raw = managed("raw", collectionContentID);
        const QString thumbs = managed("thumbnail", collectionContentID);
        ASSERT_TRUE(QDir().mkpath(raw));
        for (const char* n : {"1.plist", "2.plist", "4.plist"}) {
            const QVariantMap page{
                {"Cut Image Info",
                 QVariantList{QVariantMap{{"Preview Image Path", thumbs + "/p.jpg"},
                                          {"Result File Path", raw + "/ResultFiles/r.dat"}}}},
                {"Scanned Settings", managed("profile", collectionContentID) + "/s.plist"}};
            ASSERT_TRUE(qv::plist::writePlist(raw + "/" + n, page, qv::plist::Format::Xml));
        }
        ASSERT_TRUE(writeFile(raw + "/page.bookmark", "bookmark"));
        ASSERT_TRUE(writeFile(raw + "/other.plist", "other"));
        ASSERT_TRUE(writeFile(raw + "/1-1.raw", "raw image"));
        ASSERT_TRUE(writeFile(raw + "/ResultFiles/r.dat", "result"));
        ASSERT_TRUE(writeFile(thumbs + "/1.jpg", "thumbnail"));
        fixture.reset(); // the engine is the store's one writer
    }
    void start(const QProcessEnvironment& extra = {}) {
        engine = std::make_unique<Engine>(user, extra);
        ASSERT_TRUE(engine->serving());
    }
    std::unique_ptr<BusPeer> home(const QVariantList& messages) {
        auto peer = std::make_unique<BusPeer>(
            "QuvindraDazuMain",
            QStringList{"--name", QVXPC_PROCESS_DAZU, "--send-file",
                        QString(QVXPC_PROCESS_DBREGISTE) + ':' + messagesFile(messages)},
            QString());
        EXPECT_TRUE(peer->ready());
        return peer;
    }
    static QVariantMap replyOf(BusPeer& peer, const QString& session) {
        QVariantMap out;
        waitUntil(
            [&] {
                for (const QVariant& r : peer.records()) {
                    const QVariantMap m = r.toMap();
                    if (m.value("SESSIONID") == session && m.value("ACTION").toString().endsWith("_RE") &&
                        !m.contains("COMPLETE_COUNT")) {
                        out = m;
                        return true;
                    }
                }
                return false;
            },
            60000);
        return out;
    }
    QString storePath() const { return user.suite + "/Managed/QuvindraDazu.sqlite"; }
    QStringList sql(const QString& statement) const {
        QByteArray out;
        EXPECT_EQ(run("sqlite3", {storePath(), statement}, &out), 0) << statement.toStdString();
        return QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    }
    static QString rowOf(const QString& objectId) { return objectId.mid(objectId.lastIndexOf("/p") + 2); }
    static QVariantMap request(const char* action, const QString& session, const QStringList& ids,
                               const QString& dst) {
        QVariantList options;
        for (qsizetype i = 0; i < ids.size(); ++i)
            options << 0;
        return {{"ACTION", QString::fromLatin1(action)},
                {"SESSIONID", session},
                {"FILEIDS", ids},
                {"DST_FOLDER_ID", dst},
                {"REPLACE_OPTION", options}};
    }
    // Every row of the content table but the modification date, ordered: the store as it was.
    QStringList contentRows() const {
        return sql("SELECT Z_PK, Z_ENT, contentId, fileName, title, ifnull(contentFolder, ''), "
                   "ifnull(docCollection, ''), isInTrash FROM Content ORDER BY Z_PK");
    }
    QString newestContentId() const {
        return sql("SELECT contentId FROM Content WHERE docCollection IS NULL ORDER BY Z_PK DESC LIMIT 1")
            .value(0);
    }
};

} // namespace

TEST_F(ContentActions, CopyDuplicatesRecordsFilesAndRawDataAndLeavesTheSourceAlone) {
    start();
    const auto& pdf = contents.at(0); // a two-page PDF
    const qint64 rowsBefore = sql("SELECT count(*) FROM Content").value(0).toLongLong();
    const qint64 rawBefore = sql("SELECT count(*) FROM RawData").value(0).toLongLong();
    const QString raw = managed("raw", collectionContentID);
    const ino_t plistInode = inodeOf(raw + "/1.plist");
    const QByteArray plistBytes = [&] {
        QFile f(raw + "/1.plist");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    auto peer = home({request("ACTION_FILE_COPY", "copy", {collectionID, pdf.objectId}, destFolderID)});
    const QVariantMap reply = replyOf(*peer, "copy");
    ASSERT_EQ(reply.value("ERROR_CODE"), 0) << reply.value("ERROR_CODE").toLongLong();
    EXPECT_EQ(reply.value("FILES").toList().size(), 2);

    // 4 rows for the collection (its record and three pages), 1 for the PDF.
    EXPECT_EQ(sql("SELECT count(*) FROM Content").value(0).toLongLong(), rowsBefore + 5);
    const QString copyRow =
        sql("SELECT Z_PK FROM Content WHERE title = 'Pages' AND docCollection IS NULL AND contentFolder = " +
            rowOf(destFolderID))
            .value(0);
    ASSERT_FALSE(copyRow.isEmpty());
    const QString copyID = sql("SELECT contentId FROM Content WHERE Z_PK = " + copyRow).value(0);
    EXPECT_NE(copyID, collectionContentID);
    EXPECT_EQ(sql("SELECT fileName FROM Content WHERE docCollection = " + copyRow + " ORDER BY Z_PK"),
              (QStringList{"Pages.jpg", "Pages_001.jpg", "Pages_002.jpg"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(sameBytes(pageFiles[i], dest + (i ? QString("/Pages_%1.jpg").arg(i, 3, 10, QChar('0'))
                                                      : QString("/Pages.jpg"))));
    // Raw data and extracted records duplicated, the label shared.
    EXPECT_EQ(sql("SELECT count(*) FROM RawData").value(0).toLongLong(), rawBefore + 2);
    EXPECT_EQ(sql("SELECT count(*) FROM RawData WHERE content = " + copyRow).value(0), "2");
    EXPECT_EQ(sql("SELECT count(*) FROM ExtractedDateInfo WHERE content = " + copyRow).value(0), "1");
    EXPECT_EQ(sql("SELECT count(*) FROM Label").value(0), "1");
    EXPECT_EQ(sql("SELECT count(*) FROM Z_Content_labels WHERE Z_SRC = " + copyRow).value(0), "1");

    // Page lists 1 and 2 (not 4: 3 is missing), no bookmark, no other list; the raw image linked.
    const QString newRaw = managed("raw", copyID);
    QStringList names = QDir(newRaw).entryList(QDir::Files);
    names.sort();
    EXPECT_EQ(names, (QStringList{"1-1.raw", "1.plist", "2.plist"}));
    EXPECT_TRUE(QFileInfo::exists(newRaw + "/ResultFiles/r.dat"));
    EXPECT_EQ(inodeOf(newRaw + "/1-1.raw"), inodeOf(raw + "/1-1.raw"));
    EXPECT_TRUE(sameBytes(managed("thumbnail", copyID) + "/1.jpg",
                          managed("thumbnail", collectionContentID) + "/1.jpg"));
    // The copy's page list names the copy's folders; the source's list is the same file as before.
    const QVariantMap list = qv::plist::readPlist(newRaw + "/1.plist").toMap();
    EXPECT_EQ(list.value("Cut Image Info").toList().value(0).toMap().value("Result File Path").toString(),
              newRaw + "/ResultFiles/r.dat");
    EXPECT_NE(inodeOf(newRaw + "/1.plist"), plistInode);
    EXPECT_EQ(inodeOf(raw + "/1.plist"), plistInode);
    QFile src(raw + "/1.plist");
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    EXPECT_EQ(src.readAll(), plistBytes);

    // The PDF copy is a valid PDF equal to its source; the source files stayed.
    const QString pdfCopy = dest + "/" + pdf.title + ".pdf";
    EXPECT_TRUE(sameBytes(pdf.fullPath, pdfCopy));
    EXPECT_EQ(run("qpdf", {"--check", pdfCopy}), 0);
    for (const QString& p : pageFiles)
        EXPECT_TRUE(QFileInfo::exists(p));
    EXPECT_TRUE(QDir(dest).entryList(QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        << "no staging left";
    EXPECT_EQ(sql("SELECT count(*) FROM QVH_FILE_JOURNAL").value(0), "0");
}

TEST_F(ContentActions, MoveRenamesIntoTheFolderAndAMoveIntoItsOwnFolderDoesNothing) {
    start();
    const auto& pdf = contents.at(0);
    const ino_t pdfInode = inodeOf(pdf.fullPath);
    const QStringList before = treeHash(library);
    auto peer = home({request("ACTION_FILE_MOVE", "same", {pdf.objectId}, homeFolderID),
                      request("ACTION_FILE_MOVE", "move", {pdf.objectId, collectionID}, destFolderID)});
    EXPECT_EQ(replyOf(*peer, "same").value("ERROR_CODE"), 0);
    const QVariantMap reply = replyOf(*peer, "move");
    ASSERT_EQ(reply.value("ERROR_CODE"), 0) << reply.value("ERROR_CODE").toLongLong();

    const QString moved = dest + "/" + pdf.title + ".pdf";
    EXPECT_FALSE(QFileInfo::exists(pdf.fullPath));
    EXPECT_EQ(inodeOf(moved), pdfInode) << "a move on one volume keeps the file";
    EXPECT_EQ(run("qpdf", {"--check", moved}), 0);
    EXPECT_EQ(sql("SELECT fileName || ':' || contentFolder FROM Content WHERE Z_PK = " + rowOf(pdf.objectId)),
              QStringList{pdf.title + ".pdf:" + rowOf(destFolderID)});
    EXPECT_EQ(
        sql("SELECT fileName FROM Content WHERE docCollection = " + rowOf(collectionID) + " ORDER BY Z_PK"),
        (QStringList{"Pages.jpg", "Pages_001.jpg", "Pages_002.jpg"}));
    for (const QString& p : pageFiles)
        EXPECT_FALSE(QFileInfo::exists(p));
    // Nothing was lost: the same bytes, only elsewhere.
    QStringList after = treeHash(library);
    QStringList a, b;
    for (const QString& l : before)
        a << l.section(' ', -1);
    for (const QString& l : after)
        b << l.section(' ', -1);
    a.sort();
    b.sort();
    EXPECT_EQ(a, b);
    EXPECT_EQ(sql("SELECT count(*) FROM QVH_FILE_JOURNAL").value(0), "0");
}

// Each failure leaves the store rows and the files as they were.
TEST_F(ContentActions, FailuresLeaveStoreAndDiskAsBefore) {
    const auto& a = contents.at(0);
    const auto& b = contents.at(1);
    const auto& c = contents.at(6);
    struct Case {
        const char* name;
        const char* action;
        QString fault; // QV_FS_FAULT of the engine
        std::function<void()> prepare;
        qint64 code;
        int filesMade; // files of the destination after the task
    };
    // The second copy finds its file gone (removed behind the store's back): a local file error,
    // and the third is not run.
    const std::vector<Case> cases{
        {"second file gone", "ACTION_FILE_COPY", "", [&] { QFile::remove(b.fullPath); },
         taskCode(qv::reg::ActErr_AccessError_LocalFile), 1},
        {"full disk", "ACTION_FILE_COPY", "errno:28@1+", {}, taskCode(qv::reg::ActErr_OutOfDisk), 0},
        {"full disk on a move",
         "ACTION_FILE_MOVE",
         "errno:28@1+",
         {},
         taskCode(qv::reg::ActErr_OutOfDisk),
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.prepare) k.prepare();
        const QStringList rows = contentRows();
        const QStringList disk = treeHash(user.suite);
        QProcessEnvironment env;
        if (!k.fault.isEmpty()) env.insert("QV_FS_FAULT", k.fault);
        start(env);
        auto peer = home({request(k.action, "t", {a.objectId, b.objectId, c.objectId}, destFolderID)});
        const QVariantMap reply = replyOf(*peer, "t");
        EXPECT_EQ(reply.value("ERROR_CODE").toLongLong(), k.code);
        engine->stop();
        EXPECT_EQ(QDir(dest).entryList(QDir::Files).size(), k.filesMade);
        if (k.filesMade == 0) {
            EXPECT_EQ(contentRows(), rows);
            EXPECT_EQ(treeHash(user.suite), disk);
        }
        EXPECT_FALSE(QFileInfo::exists(library + "/.Trash/" + a.contentId.left(2))) << "no trash folder left";
        // What was made is removed again for the next case.
        for (const QString& f : QDir(dest).entryList(QDir::Files))
            QFile::remove(dest + "/" + f);
    }
}

namespace {

QVariantMap trashRequest(const char* action, const QString& session, const QStringList& ids,
                         bool all = false) {
    QVariantList options;
    for (qsizetype i = 0; i < ids.size(); ++i)
        options << 0;
    return {{"ACTION", QString::fromLatin1(action)},
            {"SESSIONID", session},
            {"FILEIDS", ids},
            {"ALL_ITEM", all ? 1 : 0},
            {"REPLACE_OPTION", options}};
}

} // namespace

TEST_F(ContentActions, TrashRemoveReturnAndEmptyKeepFilesAndRecordsTogether) {
    const QString trash = library + "/.Trash/" + collectionContentID.left(2) + "/" + collectionContentID;
    // Serials the returned pages must follow.
    ASSERT_TRUE(writeFile(library + "/Pages_004.pdf", "taken"));
    start();
    const auto& pdf = contents.at(0);
    const QString pdfTrash = library + "/.Trash/" + pdf.contentId.left(2) + "/" + pdf.contentId;
    auto peer = home({request("ACTION_FILE_REMOVE", "remove", {collectionID, pdf.objectId}, QString())});
    ASSERT_EQ(replyOf(*peer, "remove").value("ERROR_CODE"), 0);
    EXPECT_EQ(sql("SELECT count(*) FROM Content WHERE isInTrash = 1 AND (Z_PK = " + rowOf(collectionID) +
                  " OR docCollection = " + rowOf(collectionID) + ")")
                  .value(0),
              "4");
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(QFileInfo::exists(pageFiles[i]));
        EXPECT_TRUE(QFileInfo::exists(trash + QString("/Pages_p%1.jpg").arg(i + 1)));
    }
    EXPECT_EQ(run("qpdf", {"--check", pdfTrash + "/" + QFileInfo(pdf.fullPath).fileName()}), 0);
    EXPECT_FALSE(QFileInfo::exists(pdf.fullPath));

    // Back again: the pages take the title's next serials after the name already taken.
    peer = home({trashRequest("ACTION_TRASH_RETURN", "return", {collectionID})});
    ASSERT_EQ(replyOf(*peer, "return").value("ERROR_CODE"), 0);
    EXPECT_EQ(
        sql("SELECT fileName FROM Content WHERE docCollection = " + rowOf(collectionID) + " ORDER BY Z_PK"),
        (QStringList{"Pages_005.jpg", "Pages_006.jpg", "Pages_007.jpg"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(sameBytes(library + QString("/Pages_%1.jpg").arg(i + 5, 3, 10, QChar('0')),
                              contents.at(2).fullPath));
    EXPECT_EQ(
        sql("SELECT count(*) FROM Content WHERE isInTrash = 1 AND docCollection = " + rowOf(collectionID))
            .value(0),
        "0");
    EXPECT_FALSE(QFileInfo::exists(trash));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(trash).path())) << "the two-character folder went with it";

    // Emptying the trash takes the PDF and the fixture's trashed draft with their companions and
    // nothing else.
    const QStringList trashedRows =
        sql("SELECT Z_PK FROM Content WHERE isInTrash = 1 AND docCollection IS NULL");
    ASSERT_EQ(trashedRows.size(), 2);
    QStringList expected;
    const QString draftID = contents.at(8).contentId;
    for (const QString& l : treeHash(user.suite))
        if (!l.contains("/.Trash/") && !l.contains(draftID) && !l.contains(pdf.contentId)) expected << l;
    peer = home({trashRequest("ACTION_TRASH_REMOVE", "empty", {}, true)});
    ASSERT_EQ(replyOf(*peer, "empty").value("ERROR_CODE"), 0);
    EXPECT_EQ(sql("SELECT count(*) FROM Content WHERE isInTrash = 1").value(0), "0");
    EXPECT_EQ(sql("SELECT count(*) FROM Content WHERE Z_PK IN (" + trashedRows.join(',') + ")").value(0),
              "0");
    EXPECT_FALSE(QFileInfo::exists(pdfTrash));
    EXPECT_FALSE(QFileInfo::exists(managed("thumbnail", pdf.contentId)));
    QStringList after;
    for (const QString& l : treeHash(user.suite))
        if (!l.contains(draftID)) after << l; // the draft's own file lay outside the trash
    EXPECT_EQ(after, expected);
    EXPECT_EQ(sql("SELECT count(*) FROM Label").value(0), "1") << "the collection still carries its label";
    EXPECT_EQ(sql("SELECT count(*) FROM QVH_FILE_JOURNAL").value(0), "0");
}

TEST_F(ContentActions, DeletingForGoodTakesOnlyThatContentAndUnusedLabels) {
    start();
    const QString raw = managed("raw", collectionContentID);
    const qint64 otherRaw =
        sql("SELECT count(*) FROM RawData WHERE content != " + rowOf(collectionID)).value(0).toLongLong();
    auto peer = home({request("ACTION_FILE_REMOVE", "remove", {collectionID}, QString()),
                      trashRequest("ACTION_TRASH_REMOVE", "delete", {collectionID}),
                      trashRequest("ACTION_TRASH_REMOVE", "notTrashed", {contents.at(1).objectId})});
    ASSERT_EQ(replyOf(*peer, "remove").value("ERROR_CODE"), 0);
    ASSERT_EQ(replyOf(*peer, "delete").value("ERROR_CODE"), 0);
    EXPECT_EQ(sql("SELECT count(*) FROM Content WHERE Z_PK = " + rowOf(collectionID) +
                  " OR docCollection = " + rowOf(collectionID))
                  .value(0),
              "0");
    EXPECT_EQ(sql("SELECT count(*) FROM RawData").value(0).toLongLong(), otherRaw);
    EXPECT_EQ(sql("SELECT count(*) FROM ExtractedDateInfo").value(0), "0");
    EXPECT_EQ(sql("SELECT count(*) FROM Label").value(0), "0") << "its only label went with it";
    EXPECT_FALSE(QFileInfo::exists(raw));
    EXPECT_FALSE(QFileInfo::exists(library + "/.Trash/" + collectionContentID.left(2)));
    // A content outside the trash is refused and stays.
    EXPECT_EQ(replyOf(*peer, "notTrashed").value("ERROR_CODE").toLongLong(),
              taskCode(qv::reg::ActErr_DBCoreDataError));
    EXPECT_TRUE(QFileInfo::exists(contents.at(1).fullPath));
    EXPECT_EQ(sql("SELECT isInTrash FROM Content WHERE Z_PK = " + rowOf(contents.at(1).objectId)),
              QStringList{"0"});
}
