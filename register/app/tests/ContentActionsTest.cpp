// The real QvhRegister copying and moving contents of a small real library for the home
// application (a scripted bus peer): each outcome read from the disk (cmp, stat, qpdf) and from
// the store file (sqlite3), not only from the reply.
#include "EngineProcess.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Paths.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/LibraryFixture.h"

#include "TaskVocabulary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <optional>

#include <sys/stat.h>

using namespace qv::xpc;
using qv::reg::testing::Engine;
using qv::reg::testing::finalReply;
using qv::reg::testing::homeApplication;
using qv::reg::testing::messagesFile;
using qv::reg::testing::rowOf;
using qv::reg::testing::run;
using qv::reg::testing::sqlRows;
using qv::reg::testing::treeHash;
using qv::reg::testing::UserHome;
using qv::reg::testing::writeFile;
using qv::testing::BusPeer;
using qv::testing::waitUntil;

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
    // A change of the store while no engine runs.
    void inStore(const std::function<void(qv::db::TransactionContext&)>& change) {
        auto stack = qv::db::DataStackManager::create(user.store);
        stack->performAndWait(change);
    }
    // Raw-data records (sheet, side) added to a content.
    void addRawRecords(const QString& contentID, const std::vector<std::pair<int, int>>& sheets) {
        inStore([&](qv::db::TransactionContext& t) {
            using namespace qv::db;
            auto c = t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(Predicate::equal(
                                                     QStringLiteral("contentId"), contentID)))
                         .front();
            std::vector<ObjectPtr> raws = c->objects(QStringLiteral("rawdatas"));
            for (const auto& [sheet, side] : sheets) {
                auto r = t.create(QVEntityName::rawData);
                r->setValue("sheetNumber", sheet);
                r->setValue("sheetSide", side);
                raws.push_back(r);
            }
            c->setObjects("rawdatas", raws);
        });
    }
    void start(const QProcessEnvironment& extra = {}) {
        engine = std::make_unique<Engine>(user, extra);
        ASSERT_TRUE(engine->serving());
    }
    std::unique_ptr<BusPeer> home(const QVariantList& messages) { return homeApplication(messages); }
    static QVariantMap replyOf(BusPeer& peer, const QString& session) {
        return finalReply(peer, session, 60000);
    }
    QString storePath() const { return user.store; }
    QStringList sql(const QString& statement) const { return sqlRows(user.store, statement); }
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
    const auto& pdf = contents.at(0); // a two-page PDF
    // The PDF's recognised text and metadata text, as the search assistant keeps them.
    const QString assistant = user.suite + "/Assistant/QVAssistant.sqlite";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(assistant).path()));
    ASSERT_EQ(
        run("sqlite3",
            {assistant, "CREATE TABLE LearningText(contentId TEXT PRIMARY KEY, text TEXT NOT "
                        "NULL, languageCode INTEGER NOT NULL); CREATE TABLE MetaInfoText("
                        "contentId TEXT PRIMARY KEY, text TEXT NOT NULL, languageCode INTEGER "
                        "NOT NULL); INSERT INTO LearningText VALUES('" +
                            pdf.contentId + "', 'Harbour inventory', 1); INSERT INTO MetaInfoText VALUES('" +
                            pdf.contentId + "', 'memo text', 1);"}),
        0);
    start();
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
    // The PDF's copy is found by the source's words: both its texts went with it.
    const QString pdfCopyID =
        sql("SELECT contentId FROM Content WHERE docCollection IS NULL AND contentFolder = " +
            rowOf(destFolderID) + " AND contentId <> '" + copyID + "'")
            .value(0);
    ASSERT_FALSE(pdfCopyID.isEmpty());
    EXPECT_EQ(sqlRows(assistant, "SELECT contentId || '|' || text FROM LearningText ORDER BY contentId = '" +
                                     pdf.contentId + "'"),
              (QStringList{pdfCopyID + "|Harbour inventory", pdf.contentId + "|Harbour inventory"}));
    EXPECT_EQ(sqlRows(assistant, "SELECT count(*) FROM MetaInfoText WHERE contentId = '" + pdfCopyID +
                                     "' AND text = 'memo text'"),
              QStringList{"1"});
    // The keyword completions know the copy's words too.
    EXPECT_EQ(sqlRows(assistant, "SELECT key FROM Word WHERE contentId = '" + pdfCopyID + "' ORDER BY key"),
              (QStringList{"harbour", "inventory", "memo", "text"}));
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

// Each failure leaves the store rows and the files as they were. A file error is reported by where
// the content's files lie: a local volume, or a network folder on a network mount (the engine reads
// a mount table that says so).
TEST_F(ContentActions, FailuresLeaveStoreAndDiskAsBefore) {
    const auto& a = contents.at(0);
    const auto& b = contents.at(1);
    const auto& c = contents.at(6);
    const QString share = user.home + "/Share";
    const QString mounts = user.home + "/mountinfo";
    ASSERT_TRUE(writeFile(mounts, "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                  "22 21 0:50 / " +
                                      share.toUtf8() +
                                      " rw,relatime shared:2 - cifs //fileserver/scans rw\n"));
    // The three contents go into a network folder on that mount.
    const auto intoShare = [&] {
        ASSERT_TRUE(QDir().mkpath(share));
        for (const auto* k : {&a, &b, &c}) {
            if (QFileInfo::exists(k->fullPath)) {
                ASSERT_TRUE(QFile::rename(k->fullPath, share + "/" + QFileInfo(k->fullPath).fileName()));
            }
        }
        inStore([&](qv::db::TransactionContext& t) {
            using namespace qv::db;
            auto f = t.create<QVFolderMO>();
            f->setValue("name", QStringLiteral("Share"));
            f->setValue("folderType", 3);
            f->setValue("indexPath", fileURLForPath(share, true));
            for (const auto* k : {&a, &b, &c})
                t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
                                                Predicate::equal(QStringLiteral("contentId"), k->contentId)))
                    .front()
                    ->setObject("contentFolder", f);
        });
    };
    struct Case {
        const char* name;
        const char* action;
        QString fault; // QV_FS_FAULT of the engine
        std::function<void()> prepare;
        qint64 code;
        int filesMade; // files of the destination after the task
        // Run while the engine stands stopped by the fault plan; the store as it leaves it is the
        // store as before.
        std::function<void()> meanwhile = {};
        QStringList ids = {}; // the contents of the request; none: the three
    };
    // The second copy finds its file gone (removed behind the store's back): a file error, and the
    // third is not run. A refused write of the first copy's files stops the task too.
    const std::vector<Case> cases{
        {"second file gone", "ACTION_FILE_COPY", "", [&] { QFile::remove(b.fullPath); },
         taskCode(qv::reg::ActErr_AccessError_LocalFile), 1},
        {"write refused",
         "ACTION_FILE_COPY",
         "errno:13@2",
         {},
         taskCode(qv::reg::ActErr_AccessError_LocalFile),
         0},
        {"full disk", "ACTION_FILE_COPY", "errno:28@1+", {}, taskCode(qv::reg::ActErr_OutOfDisk), 0},
        {"full disk on a move",
         "ACTION_FILE_MOVE",
         "errno:28@1+",
         {},
         taskCode(qv::reg::ActErr_OutOfDisk),
         0},
        {"second file gone in a network folder", "ACTION_FILE_COPY", "", intoShare,
         taskCode(qv::reg::ActErr_AccessError_NetFile), 1},
        {"write refused in a network folder",
         "ACTION_FILE_COPY",
         "errno:13@2",
         {},
         taskCode(qv::reg::ActErr_AccessError_NetFile),
         0},
        // The content's row goes after its files were placed and before its store change (the
        // engine stands stopped there): a store error and the placed files taken back. Last, as
        // the row stays gone.
        {"content gone meanwhile",
         "ACTION_FILE_COPY",
         "stop@1/journal commit",
         {},
         taskCode(qv::reg::ActErr_DBCoreDataError),
         0,
         [&] { sql("DELETE FROM Content WHERE Z_PK = " + rowOf(a.objectId)); },
         QStringList{a.objectId}},
    };
    // The files of the library and the managed folders; a recognition the engine resumes at its
    // start fails on the full disk too, and its failure notice comes whenever that run ends.
    const auto contentTree = [&] {
        QStringList out;
        for (const QString& l : treeHash(user.suite))
            if (!l.startsWith("Notice/") && !l.startsWith("OcrError/")) out << l;
        return out;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.prepare) k.prepare();
        QStringList rows = contentRows();
        const QStringList disk = contentTree();
        QProcessEnvironment env;
        if (!k.fault.isEmpty()) env.insert("QV_FS_FAULT", k.fault);
        env.insert("QV_MOUNTINFO_FILE", mounts);
        start(env);
        const QStringList ids = k.ids.isEmpty() ? QStringList{a.objectId, b.objectId, c.objectId} : k.ids;
        auto peer = home({request(k.action, "t", ids, destFolderID)});
        if (k.meanwhile) {
            ASSERT_TRUE(engine->stopped());
            EXPECT_EQ(QDir(dest).entryList(QDir::Files).size(), 1) << "its file placed";
            k.meanwhile();
            rows = contentRows();
            engine->resume();
        }
        const QVariantMap reply = replyOf(*peer, "t");
        EXPECT_EQ(reply.value("ERROR_CODE").toLongLong(), k.code);
        engine->stop();
        EXPECT_EQ(QDir(dest).entryList(QDir::Files).size(), k.filesMade);
        if (k.filesMade == 0) {
            EXPECT_EQ(contentRows(), rows);
            EXPECT_EQ(contentTree(), disk);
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

// A content trashed while its recognition was under way takes it up again when it is returned;
// a returned content with nothing left to recognise starts none.
TEST_F(ContentActions, AReturnedContentWhoseRecognitionWasUnderWayIsRecognisedAgain) {
    start();
    const auto& pdf = contents.at(0);
    auto peer = home({request("ACTION_FILE_REMOVE", "remove", {collectionID, pdf.objectId}, QString())});
    ASSERT_EQ(replyOf(*peer, "remove").value("ERROR_CODE"), 0);
    peer.reset();
    engine->terminate();
    ASSERT_EQ(engine->exitStatus(), 0);
    // Trashed while its summary was being made; the start-up leaves trashed contents alone.
    ASSERT_EQ(run("sqlite3", {user.store, "UPDATE Content SET processStatus = 2147483648; UPDATE Content SET "
                                          "processStatus = 65540, ocrLanguage = '1' WHERE Z_PK = " +
                                              rowOf(pdf.objectId)}),
              0);
    start();
    peer = home({trashRequest("ACTION_TRASH_RETURN", "collection", {collectionID})});
    ASSERT_EQ(replyOf(*peer, "collection").value("ERROR_CODE"), 0);
    EXPECT_TRUE(qv::reg::testing::withAction(peer->records(), "ACTION_FILE_DROWOUT_DEAL").isEmpty());
    peer = home({trashRequest("ACTION_TRASH_RETURN", "pdf", {pdf.objectId})});
    ASSERT_EQ(replyOf(*peer, "pdf").value("ERROR_CODE"), 0);
    // The recognition runs, with its progress, and ends (the fixture's PDF has no page to read).
    EXPECT_TRUE(waitUntil(
        [&] {
            return sql("SELECT isInTrash || '|' || processStatus FROM Content WHERE Z_PK = " +
                       rowOf(pdf.objectId)) == QStringList{"0|2147483648"};
        },
        120000));
    EXPECT_FALSE(qv::reg::testing::withAction(peer->records(), "ACTION_FILE_DROWOUT_DEAL").isEmpty());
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

TEST_F(ContentActions, RenameGivesEveryFileTheTitlesNextSerialOrChangesNothing) {
    const auto& pdf = contents.at(0);
    ASSERT_TRUE(writeFile(library + "/S_999.pdf", "taken"));
    start();
    auto rename = [](const QString& session, const QString& id, const QString& name) {
        return QVariantMap{{"ACTION", "ACTION_FILE_RENAME"},
                           {"SESSIONID", session},
                           {"FILEID", id},
                           {"NAME", name},
                           {"REPLACE_OPTION", 0}};
    };
    auto peer = home({rename("t", collectionID, "T"), rename("s", pdf.objectId, "S"),
                      rename("case", collectionID, "t"), rename("long", pdf.objectId, QString(65, 'x'))});
    const auto pages = [&] {
        return sql("SELECT fileName FROM Content WHERE docCollection = " + rowOf(collectionID) +
                   " ORDER BY Z_PK");
    };
    EXPECT_EQ(replyOf(*peer, "t").value("ERROR_CODE"), 0);
    EXPECT_EQ(replyOf(*peer, "s").value("ERROR_CODE"), 0);
    EXPECT_EQ(replyOf(*peer, "case").value("ERROR_CODE"), 0);
    EXPECT_EQ(replyOf(*peer, "long").value("ERROR_CODE").toLongLong(),
              taskCode(qv::reg::ActErr_TitleOverLength));
    EXPECT_EQ(pages(), (QStringList{"t.jpg", "t_001.jpg", "t_002.jpg"}));
    EXPECT_EQ(sql("SELECT title FROM Content WHERE Z_PK = " + rowOf(collectionID)), QStringList{"t"});
    EXPECT_EQ(sql("SELECT fileName || ':' || title FROM Content WHERE Z_PK = " + rowOf(pdf.objectId)),
              QStringList{"S_1000.pdf:S"});
    EXPECT_EQ(run("qpdf", {"--check", library + "/S_1000.pdf"}), 0);
    for (const char* n : {"t.jpg", "t_001.jpg", "t_002.jpg"})
        EXPECT_TRUE(sameBytes(library + "/" + n, contents.at(2).fullPath)) << n;
    for (const char* n : {"T.jpg", "T_001.jpg", "T_002.jpg", "Pages_p1.jpg"})
        EXPECT_FALSE(QFileInfo::exists(library + "/" + n)) << n;
    engine->stop();

    // The second new name turns out to be taken when it is made: the first file is renamed back.
    const QStringList disk = treeHash(library);
    const QStringList rows = contentRows();
    QProcessEnvironment env;
    env.insert("QV_FS_FAULT", "errno:17@3");
    start(env);
    peer = home({rename("taken", collectionID, "U")});
    EXPECT_EQ(replyOf(*peer, "taken").value("ERROR_CODE").toLongLong(),
              taskCode(qv::reg::ActErr_SameNameFileExist));
    EXPECT_EQ(treeHash(library), disk);
    EXPECT_EQ(contentRows(), rows);
    EXPECT_EQ(sql("SELECT title FROM Content WHERE Z_PK = " + rowOf(collectionID)), QStringList{"t"});
}

TEST_F(ContentActions, DroppedFilesBecomeContentsAndPreviewEditsFollowTheFiles) {
    const auto& pdf = contents.at(0);     // two pages, recognition under way
    const auto& lease = contents.at(1);   // a one-page document, marked finished below
    const auto& receipt = contents.at(6); // a finished receipt
    const QString drop = user.home + "/Drop";
    ASSERT_TRUE(QDir().mkpath(drop));
    ASSERT_TRUE(QFile::copy(pdf.fullPath, drop + "/Dropped.pdf"));
    ASSERT_TRUE(QFile::copy(contents.at(2).fullPath, drop + "/Dropped photo.jpg"));
    ASSERT_TRUE(run("sqlite3", {storePath(), "UPDATE Content SET processStatus = 2147483648 WHERE Z_PK = " +
                                                 rowOf(lease.objectId)}) == 0);
    // The store knows the size and date of the lease's and the receipt's files, as a registration
    // records them (seconds since the first day of 2001).
    for (const auto* c : {&lease, &receipt}) {
        const QFileInfo file(c->fullPath);
        const double since2001 = file.lastModified().toMSecsSinceEpoch() / 1000.0 - 978307200.0;
        ASSERT_EQ(run("sqlite3", {storePath(), QString("UPDATE Content SET fileSize = %1, fileModifiedDate = "
                                                       "%2 WHERE Z_PK = %3")
                                                   .arg(file.size())
                                                   .arg(since2001, 0, 'f', 3)
                                                   .arg(rowOf(c->objectId))}),
                  0);
    }
    // The receipt's file changes in the preview (one page now), the lease is saved again by an
    // outside editor (a later date), page 2 of the collection is gone.
    ASSERT_TRUE(QFile::remove(receipt.fullPath));
    ASSERT_TRUE(QFile::copy(lease.fullPath, receipt.fullPath));
    {
        QFile leaseFile(lease.fullPath);
        ASSERT_TRUE(leaseFile.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            leaseFile.setFileTime(QDateTime::currentDateTime().addSecs(60), QFile::FileModificationTime));
    }
    ASSERT_TRUE(QFile::remove(pageFiles[1]));
    const QString receiptThumb = managed("thumbnail", receipt.contentId) + "/1.thumbnail.jpg";
    // Documents are read in language 10.
    // (the engine reads the settings of the test program's own configuration folder; they go at the end)
    const QString settings =
        QString::fromStdString(qv::paths::preferencesDir()) + "/jp.co.quelt.QuvindraDazuSetting.plist";
    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } removeSettings{settings};
    QDir().mkpath(QFileInfo(settings).path());
    ASSERT_TRUE(qv::plist::writePlist(
        settings, QVariantMap{{"Common", QVariantMap{{"OCRLang", QVariantMap{{"Document", 10}}}}}},
        qv::plist::Format::Xml));
    ASSERT_TRUE(writeFile(receiptThumb, "old thumbnail"));
    start();
    auto edit = [](const QString& session, const QString& id) {
        return QVariantMap{{"ACTION", "ACTION_FILE_EDIT_FROM_PREVIEW"},
                           {"SESSIONID", session},
                           {"FILEIDS", QStringList{id}}};
    };
    QVariantMap import = request("ACTION_FILE_IMPORT", "import", {}, destFolderID);
    import.remove("FILEIDS");
    import.insert("FILES", QStringList{drop + "/Dropped.pdf", drop + "/Dropped photo.jpg"});
    import.insert("REPLACE_OPTION", QVariantList{0, 0});
    const qint64 rowsBefore = sql("SELECT count(*) FROM Content").value(0).toLongLong();
    auto peer = home({import, edit("receipt", receipt.objectId), edit("lease", lease.objectId),
                      edit("pages", collectionID)});
    for (const char* s : {"import", "receipt", "lease", "pages"})
        EXPECT_EQ(replyOf(*peer, s).value("ERROR_CODE"), 0) << s;
    // Edited once more with nothing changed since: no content to take over, nothing touched.
    peer = home({edit("unchanged", lease.objectId)});
    EXPECT_EQ(replyOf(*peer, "unchanged").value("ERROR_CODE"), 23);

    // Two new documents in the destination, their files copied there, each with its thumbnail and
    // handed to recognition in the home folder's language; the dropped files stay.
    EXPECT_EQ(sql("SELECT fileName || ':' || isImportContent || ':' || ocrLanguage FROM Content WHERE "
                  "contentFolder = " +
                  rowOf(destFolderID) + " ORDER BY Z_PK"),
              (QStringList{"Dropped.pdf:1:10", "Dropped photo.jpg:1:10"}));
    EXPECT_TRUE(sameBytes(dest + "/Dropped.pdf", drop + "/Dropped.pdf"));
    EXPECT_EQ(run("qpdf", {"--check", dest + "/Dropped.pdf"}), 0);
    EXPECT_TRUE(sameBytes(dest + "/Dropped photo.jpg", drop + "/Dropped photo.jpg"));
    // Each new document's title is the search assistant's metadata text of it.
    const QString assistant = user.suite + "/Assistant/QVAssistant.sqlite";
    for (const QString& row :
         sql("SELECT contentId || '|' || title FROM Content WHERE contentFolder = " + rowOf(destFolderID))) {
        const QString id = row.section('|', 0, 0);
        EXPECT_TRUE(QImage(managed("thumbnail", id) + "/1.thumbnail.jpg").width() > 0) << id.toStdString();
        EXPECT_EQ(qv::reg::testing::sqlRows(assistant,
                                            "SELECT text FROM MetaInfoText WHERE contentId = '" + id + "'"),
                  QStringList{row.section('|', 1)});
    }

    // The edited receipt: its facts follow the file, its thumbnail is made again, its text is read
    // again as a receipt's.
    EXPECT_EQ(sql("SELECT totalPages FROM Content WHERE Z_PK = " + rowOf(receipt.objectId)),
              QStringList{"1"});
    EXPECT_TRUE(QImage(receiptThumb).width() > 0) << "thumbnail made again";
    // A finished document is marked for new text extraction.
    EXPECT_EQ(sql("SELECT processStatus FROM Content WHERE Z_PK = " + rowOf(lease.objectId)),
              QStringList{QString::number(0x4 | 0x1 | 0x100000)});
    // The page whose file is gone leaves the collection; the raw files go, the bookmark stays.
    EXPECT_EQ(
        sql("SELECT fileName FROM Content WHERE docCollection = " + rowOf(collectionID) + " ORDER BY Z_PK"),
        (QStringList{"Pages_p1.jpg", "Pages_p3.jpg"}));
    EXPECT_EQ(sql("SELECT count(*) FROM Content").value(0).toLongLong(), rowsBefore + 2 - 1);
    EXPECT_EQ(QDir(managed("raw", collectionContentID)).entryList(QDir::Files), QStringList{"page.bookmark"});
    EXPECT_EQ(sql("SELECT count(*) FROM QVH_FILE_JOURNAL").value(0), "0");
}

namespace {

// A book page list of an overhead book scan: its book image entry and crop mode.
QVariantMap bookPageList(const QString& raw, int n) {
    return {
        {"Book Image Info", QVariantList{QVariantMap{{"Preview Image Path", raw + QString("/p%1.jpg").arg(n)},
                                                     {"Result File Path", raw + "/ResultFiles/r.dat"},
                                                     {"Has Nomiro Big Page", true},
                                                     {"Book Model Info", raw + "/1.dat"}}}},
        {"Crop Mode", 3}};
}

} // namespace

// Raw data of every content goes but a book scan's; a book scan's raw data goes on its own request,
// its page lists turned into cut-paper lists; an unreadable page list takes nothing away.
TEST_F(ContentActions, RawDataDeletionTakesOnlyRawFilesAndTheirRecords) {
    const auto& pdf = contents.at(0);
    const auto& book = contents.at(1);
    const auto& badBook = contents.at(6);
    // The PDF: two raw sheets and a page list; the collection (made in SetUp) has records of
    // sheets 1 and 2 but only the file of sheet 1.
    const QString pdfRaw = managed("raw", pdf.contentId);
    ASSERT_TRUE(writeFile(pdfRaw + "/1-1.raw", "front"));
    ASSERT_TRUE(writeFile(pdfRaw + "/1-2.raw", "back"));
    ASSERT_TRUE(writeFile(pdfRaw + "/1.plist", "page list"));
    addRawRecords(pdf.contentId, {{1, 1}, {1, 2}});
    // Two book scans: their model file, raw images, page lists and a result folder.
    for (const auto* c : {&book, &badBook}) {
        const QString raw = managed("raw", c->contentId);
        ASSERT_TRUE(writeFile(raw + "/1.dat", "model"));
        ASSERT_TRUE(writeFile(raw + "/1-1.raw", "image"));
        ASSERT_TRUE(writeFile(raw + "/ResultFiles/r.dat", "result"));
        ASSERT_TRUE(qv::plist::writePlist(raw + "/1.plist", bookPageList(raw, 1), qv::plist::Format::Xml));
        addRawRecords(c->contentId, {{1, 1}});
    }
    ASSERT_TRUE(qv::plist::writePlist(managed("raw", book.contentId) + "/2.plist",
                                      bookPageList(managed("raw", book.contentId), 2),
                                      qv::plist::Format::Xml));
    ASSERT_TRUE(writeFile(managed("raw", badBook.contentId) + "/2.plist", "not a property list"));
    const auto records = [&](const qv::testing::LibraryContent& c) {
        return sql("SELECT count(*) FROM RawData WHERE content = " + rowOf(c.objectId)).value(0);
    };
    const QString collectionRaw = managed("raw", collectionContentID);
    // The library and the managed files (the engine's notices and logs aside).
    const QString managedRoot = user.suite + "/Managed/Content";
    const auto files = [&] { return treeHash(library) + treeHash(managedRoot); };
    QStringList untouched;
    for (const QString& l : files())
        if (!l.startsWith(QDir(managedRoot).relativeFilePath(pdfRaw + "/1-")) &&
            !l.startsWith(QDir(managedRoot).relativeFilePath(collectionRaw + "/1-1.raw")))
            untouched << l;
    start();

    auto peer = home({QVariantMap{
        {"ACTION", "ACTION_RAWDATA_DELETE"}, {"SESSIONID", "all"}, {"PROCESSSESSIONID", "allp"}}});
    ASSERT_EQ(replyOf(*peer, "all").value("ERROR_CODE"), 0);
    EXPECT_EQ(files(), untouched) << "the raw images of the PDF and the collection go, nothing else";
    EXPECT_EQ(records(pdf), "0");
    EXPECT_EQ(sql("SELECT count(*) FROM RawData WHERE content = " + rowOf(collectionID)).value(0), "0");
    EXPECT_EQ(records(book), "1") << "a book scan keeps its raw data";
    QVariantList counts;
    for (const QVariant& r : peer->records())
        if (r.toMap().value("PROCESSSESSIONID") == "allp")
            counts << r.toMap().value("COMPLETE_COUNT").toString() + "/" +
                          r.toMap().value("TOTAL_COUNT").toString();
    EXPECT_EQ(counts, (QVariantList{"0/4", "1/4", "2/4", "3/4", "4/4"}));

    // The book scan's own request: the page lists in the cut-paper form, its images, model file
    // and records gone, its result folder and lists kept. A content without book data is left.
    const QString bookRaw = managed("raw", book.contentId);
    const QStringList otherPdf = treeHash(pdfRaw);
    const auto bookRequest = [](const QString& session, const QString& id) {
        return QVariantMap{
            {"ACTION", "ACTION_BOOK_RAWDATA_DELETE"}, {"SESSIONID", session}, {"OBJECTIDS", QStringList{id}}};
    };
    peer = home({bookRequest("book", book.objectId), bookRequest("plain", pdf.objectId),
                 bookRequest("bad", badBook.objectId)});
    const QVariantMap reply = replyOf(*peer, "book");
    ASSERT_EQ(reply.value("ERROR_CODE"), 0);
    EXPECT_EQ(reply.value("FILES").toList().size(), 1);
    EXPECT_EQ(QDir(bookRaw).entryList(QDir::Files, QDir::Name), (QStringList{"1.plist", "2.plist"}));
    EXPECT_TRUE(QFileInfo::exists(bookRaw + "/ResultFiles/r.dat"));
    EXPECT_EQ(records(book), "0");
    for (int n = 1; n <= 2; ++n) {
        const QString list = bookRaw + QString("/%1.plist").arg(n);
        EXPECT_EQ(run("plistutil", {"-i", list, "-o", "/dev/null"}), 0);
        const QVariantMap page = qv::plist::readPlist(list).toMap();
        EXPECT_EQ(page.value("Crop Mode").toInt(), 5);
        EXPECT_EQ(page.value("Cut Image Info").toList(),
                  (QVariantList{QVariantMap{{"Image Index", n},
                                            {"Preview Image Path", bookRaw + QString("/p%1.jpg").arg(n)},
                                            {"Result File Path", bookRaw + "/ResultFiles/r.dat"},
                                            {"Has Nomiro Big Page", true}}}));
        EXPECT_EQ(page.value("Book Image Info"), bookPageList(bookRaw, n).value("Book Image Info"));
    }
    EXPECT_EQ(replyOf(*peer, "plain").value("ERROR_CODE"), 0);
    EXPECT_EQ(treeHash(pdfRaw), otherPdf);

    // The second page list of the other book cannot be read: the first is a book list again and
    // nothing is removed.
    const QString badRaw = managed("raw", badBook.contentId);
    EXPECT_EQ(replyOf(*peer, "bad").value("ERROR_CODE").toLongLong(), taskCode(qv::reg::ActErr_FileNotExist));
    const QVariantMap first = qv::plist::readPlist(badRaw + "/1.plist").toMap();
    EXPECT_EQ(first.value("Crop Mode").toInt(), 3);
    EXPECT_EQ(first.value("Cut Image Info").toList(), QVariantList());
    EXPECT_TRUE(QFileInfo::exists(badRaw + "/1.dat"));
    EXPECT_TRUE(QFileInfo::exists(badRaw + "/1-1.raw"));
    EXPECT_EQ(records(badBook), "1");
    EXPECT_EQ(sql("SELECT count(*) FROM QVH_FILE_JOURNAL").value(0), "0");
}

namespace {

// The store's contents and the files below the home, with every content id the snapshot did not
// know written as "NEW" (a copy's ids are made at each run).
struct State {
    QStringList rows, files;
    bool operator==(const State& o) const { return rows == o.rows && files == o.files; }
};

} // namespace

// Killed at every disk change of a move, a copy, a rename and a trash return and started again:
// each content is exactly where it was or where it went, and no journal row is left.
TEST_F(ContentActions, AKillAtAnyDiskChangeLeavesTheBeforeOrTheAfterState) {
    // One content per operation: each content of a longer task is its own change.
    const QString snapshot = QString::fromStdString(qv::testing::makeTempDir("snapshot"));
    auto state = [&](const QStringList& knownIDs) {
        auto normal = [&](QString line) {
            static const QRegularExpression id(
                "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
            auto it = id.globalMatch(line);
            QStringList found;
            while (it.hasNext())
                found << it.next().captured();
            bool isNew = false;
            for (const QString& f : found)
                if (!knownIDs.contains(f)) {
                    line.replace(f.left(2) + "/" + f, "NEW");
                    line.replace(f, "NEW");
                    isNew = true;
                }
            // A new content's page lists name its own folders: their bytes differ at each run.
            if (isNew && line.contains(".plist ")) line = line.section(' ', 0, 0);
            return line;
        };
        State s;
        for (const QString& r : contentRows())
            s.rows << normal(r);
        for (const QString& root : {library, user.suite + "/Managed/Content"})
            for (const QString& f : treeHash(root))
                s.files << normal(f);
        s.files.sort();
        return s;
    };
    auto restore = [&] {
        run("rm", {"-rf", user.home});
        run("cp", {"-a", snapshot + "/home", user.home});
    };
    struct Op {
        const char* name;
        QVariantMap request;
        bool trashFirst;
    };
    auto renameRequest = QVariantMap{{"ACTION", "ACTION_FILE_RENAME"},
                                     {"SESSIONID", "op"},
                                     {"FILEID", collectionID},
                                     {"NAME", "Renamed"},
                                     {"REPLACE_OPTION", 0}};
    const std::vector<Op> ops{
        {"move", request("ACTION_FILE_MOVE", "op", {collectionID}, destFolderID), false},
        {"copy", request("ACTION_FILE_COPY", "op", {collectionID}, destFolderID), false},
        {"rename", renameRequest, false},
        {"trash return", trashRequest("ACTION_TRASH_RETURN", "op", {collectionID}), true},
    };
    // The fixture's contents are in the middle of their recognition work, which every start of the
    // engine takes up again beside the request; the loop starts from a library whose work is done.
    if (engine) engine->stop();
    ASSERT_EQ(run("sqlite3", {user.store, "UPDATE Content SET processStatus = (processStatus & ~65535) | "
                                          "2147483648 WHERE processStatus & 65535 != 0;"}),
              0);
    for (const Op& op : ops) {
        SCOPED_TRACE(op.name);
        if (op.trashFirst) {
            start();
            auto peer = home({request("ACTION_FILE_REMOVE", "remove", {collectionID}, QString())});
            ASSERT_EQ(replyOf(*peer, "remove").value("ERROR_CODE"), 0);
        }
        if (engine) engine->stop();
        ASSERT_EQ(run("rm", {"-rf", snapshot + "/home"}), 0);
        ASSERT_EQ(run("cp", {"-a", user.home, snapshot + "/home"}), 0);
        const QStringList known = sql("SELECT contentId FROM Content");
        const State before = state(known);
        // The state after the operation, run without a fault.
        start();
        auto peer = home({op.request});
        ASSERT_EQ(replyOf(*peer, "op").value("ERROR_CODE"), 0);
        engine->stop();
        const State after = state(known);
        ASSERT_FALSE(after == before);
        int step = 1;
        for (; step <= 60; ++step) {
            SCOPED_TRACE("kill@" + std::to_string(step));
            restore();
            QProcessEnvironment env;
            env.insert("QV_FS_FAULT", QString("kill@%1").arg(step));
            engine = std::make_unique<Engine>(user, env);
            // A start that is slow on a busy machine is waited for: only an engine that ended before
            // it served was killed while starting.
            ASSERT_TRUE(engine->servingOrEnded()) << "the engine neither served nor ended";
            if (engine->exited()) {
                // Killed while starting: there was nothing to do yet.
                ASSERT_TRUE(engine->killedBySignal())
                    << "the engine ended by itself while starting, status " << engine->exitStatus();
                EXPECT_TRUE(state(known) == before);
                continue;
            }
            auto p = home({op.request});
            std::optional<QVariantMap> reply;
            waitUntil(
                [&] {
                    for (const QVariant& r : p->records())
                        if (r.toMap().value("SESSIONID") == "op" && !r.toMap().contains("COMPLETE_COUNT") &&
                            r.toMap().value("ACTION").toString().endsWith("_RE"))
                            reply = r.toMap();
                    return reply || engine->exited();
                },
                30000);
            engine->stop();
            if (reply) {
                // The kill lies beyond the operation, which did its work as without one.
                EXPECT_EQ(reply->value("ERROR_CODE"), 0);
                break;
            }
            start(); // recovery at start-up
            engine->stop();
            const State now = state(known);
            EXPECT_TRUE(now == before || now == after)
                << (now == before
                        ? ""
                        : now.rows.join('\n').toStdString() + "\n" + now.files.join('\n').toStdString());
            EXPECT_EQ(sql("SELECT count(*) FROM QVH_FILE_JOURNAL").value(0), "0");
        }
        EXPECT_GT(step, 2) << "the operation changed the disk";
        EXPECT_LT(step, 60);
        restore();
        engine.reset();
    }
}
