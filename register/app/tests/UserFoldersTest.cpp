// The home folder moved and folders registered in place, carried out by the real QvhRegister over
// a small real library, the home application played by a scripted bus peer; outcomes read with
// sqlite3, on disk and with cmp.
#include "EngineProcess.h"

#include "ActionImplementFolder.h"
#include "TaskVocabulary.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "qv/Paths.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/LibraryFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

#include "qv/bookmark/Bookmark.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <map>

using qv::reg::testing::Engine;
using qv::reg::testing::finalReply;
using qv::reg::testing::homeApplication;
using qv::reg::testing::messagesFile;
using qv::reg::testing::run;
using qv::reg::testing::sqlRows;
using qv::reg::testing::treeHash;
using qv::reg::testing::UserHome;
using qv::testing::BusPeer;
using qv::testing::waitUntil;

namespace {

using qv::db::QVContentMO;
using qv::db::QVFolderMO;
using qv::reg::ActionErr;

qint64 code(ActionErr e) {
    return raw(qv::reg::convertActionErrorToTaskError(e));
}

QString urlOf(const QString& folder) {
    return qv::db::fileURLForPath(QDir::cleanPath(folder), true);
}

bool copyFile(const QString& from, const QString& to) {
    QDir().mkpath(QFileInfo(to).path());
    return QFile::copy(from, to);
}

bool sameBytes(const QString& a, const QString& b) {
    return run("cmp", {"-s", a, b}) == 0;
}

// A library whose home folder is the fixture's folder, served by the real engine; what a group
// of tests adds to it is made before the engine starts.
class Library : public ::testing::Test {
protected:
    UserHome user;
    std::vector<qv::testing::LibraryContent> contents;
    QString home;    // the home folder
    QString homeRow; // its store row
    QString anyObjectId;
    QString mountTable; // a mount table for the engine (network volumes), empty for the real one
    std::unique_ptr<Engine> engine;
    bool heldToPermissions = false;           // the next start's engine obeys the folders' mode bits
    QMap<QString, QString> engineEnvironment; // more of the next start's engine's environment

    void SetUp() override {
        QString error;
        auto fixture = qv::testing::LibraryFixture::make(user.suite, &error);
        ASSERT_TRUE(fixture) << error.toStdString();
        contents = fixture->contents();
        anyObjectId = contents.front().objectId;
        fixture->stack().performAndWait([&](qv::db::TransactionContext& t) {
            auto roots = t.fetchObjects<QVFolderMO>(qv::db::FetchRequest::forClass<QVFolderMO>(
                qv::db::Predicate::isNull(QStringLiteral("parentFolder"))));
            ASSERT_FALSE(roots.empty());
            home = QDir::cleanPath(QUrl(roots.front()->indexPath().toString()).toLocalFile());
        });
        keepSamples();
        prepare(*fixture);
        fixture.reset(); // the engine is the store's one writer
        start();
        homeRow = sql("SELECT Z_PK FROM Folder WHERE folderType = 1 AND parentFolder IS NULL").value(0);
    }
    void start() {
        QProcessEnvironment extra;
        if (!mountTable.isEmpty()) extra.insert("QV_TEST_MOUNTINFO", mountTable);
        for (auto it = engineEnvironment.begin(); it != engineEnvironment.end(); ++it)
            extra.insert(it.key(), it.value());
        engine = std::make_unique<Engine>(user, extra, heldToPermissions);
        ASSERT_TRUE(engine->serving());
    }
    // The engine once more, held to the folders' mode bits (where the machine lets a process give
    // up root's overrides).
    void restartHeldToPermissions() {
        if (run("setpriv", {"--bounding-set", "-dac_override,-dac_read_search", "--", "true"}) != 0)
            GTEST_SKIP() << "setpriv cannot drop the file-access overrides here";
        if (::geteuid() != 0) GTEST_SKIP() << "needs root, whose overrides are dropped";
        engine.reset();
        heldToPermissions = true;
        start();
    }
    virtual void prepare(qv::testing::LibraryFixture&) {}

    QStringList sql(const QString& statement) const { return sqlRows(user.store, statement); }
    QString one(const QString& statement) const { return sql(statement).value(0); }
    QString objectId(const QString& entity, const QString& row) const {
        const QString base =
            anyObjectId.left(anyObjectId.indexOf('/', QStringLiteral("x-qvstore://").size()));
        return base + '/' + entity + "/p" + row;
    }
    QString folderRowAt(const QString& path) const {
        return one("SELECT Z_PK FROM Folder WHERE folderType <> 4 AND isInTrash = 0 AND indexPath = '" +
                   urlOf(path) + "'");
    }
    // The files of the stored contents outside the trash (collections by their pages), as paths.
    QStringList storedFiles() const {
        QStringList out;
        for (const QString& url : sql("SELECT f.indexPath || c.fileName FROM Content c JOIN Folder f ON "
                                      "c.contentFolder = f.Z_PK WHERE c.isInTrash = 0 ORDER BY c.Z_PK"))
            out << QUrl(url).toLocalFile();
        return out;
    }
    static QVariantMap request(const char* action, const QString& session, QVariantMap fields = {}) {
        fields.insert("ACTION", QString::fromLatin1(action));
        fields.insert("SESSIONID", session);
        return fields;
    }
    static QVariantMap rootChange(const QString& session, const QString& path, bool moveData) {
        return request("ACTION_ROOT_CHANGE", session,
                       {{"PATH", path},
                        {"MOVEDATA", moveData ? 1 : 0},
                        {"OLDHOME_ACCESS", true},
                        {"PROCESSSESSIONID", session + "-p"}});
    }
    // Sends the requests in order and answers each session's error code once all are in.
    std::map<QString, qint64> send(const QVariantList& messages, std::unique_ptr<BusPeer>* keep = nullptr) {
        auto peer = homeApplication(messages);
        std::map<QString, qint64> out;
        for (const QVariant& m : messages) {
            const QString session = m.toMap().value("SESSIONID").toString();
            const QVariantMap reply = finalReply(*peer, session, 120000);
            out[session] = reply.isEmpty() ? -999 : reply.value("ERROR_CODE").toLongLong();
        }
        if (keep) *keep = std::move(peer);
        return out;
    }
    // The (done, total) progress reports of a session.
    static QList<std::pair<qint64, qint64>> progressOf(BusPeer& peer, const QString& session) {
        QList<std::pair<qint64, qint64>> out;
        for (const QVariant& r : peer.records()) {
            const QVariantMap m = r.toMap();
            if (m.value("PROCESSSESSIONID") == session + "-p" && m.contains("COMPLETE_COUNT"))
                out << std::pair{m.value("COMPLETE_COUNT").toLongLong(), m.value("TOTAL_COUNT").toLongLong()};
        }
        return out;
    }
    // A content's thumbnail folder in the test's managed folder.
    QString thumbnailFolder(const QString& contentID) const {
        return user.suite + "/Managed/Content/thumbnail/" + contentID.left(2) + '/' + contentID;
    }
    // A PDF and a JPEG of the library, copied aside before the engine starts (the library's own
    // files move with the home folder), to copy into folders of a test.
    QString samplePdf() const { return user.home + "/samples/sample.pdf"; }
    QString sampleJpeg() const { return user.home + "/samples/sample.jpg"; }
    void keepSamples() {
        for (const auto& c : contents)
            if (!c.inTrash && c.pages == 1 && (c.fileType == 1 || c.fileType == 2))
                copyFile(c.fullPath, c.fileType == 1 ? samplePdf() : sampleJpeg());
        ASSERT_TRUE(QFileInfo::exists(samplePdf()) && QFileInfo::exists(sampleJpeg()));
    }
};

// ---- the home folder ----

class HomeFolderChange : public Library {
protected:
    QString subFolder = "Tax", siblingFolder = "Tax 2024";
    std::map<QString, QString> fileIn; // folder below the home folder -> the content id moved there

    // Two folders whose names share a beginning, each with one content, and a trash with a file.
    void prepare(qv::testing::LibraryFixture& f) override {
        std::vector<const qv::testing::LibraryContent*> free;
        for (const auto& c : f.contents())
            if (!c.inTrash && c.pages == 1) free.push_back(&c);
        ASSERT_GE(free.size(), 3u);
        f.stack().performAndWait([&](qv::db::TransactionContext& t) {
            auto root =
                t.fetchObjects<QVFolderMO>(qv::db::FetchRequest::forClass<QVFolderMO>(
                                               qv::db::Predicate::isNull(QStringLiteral("parentFolder"))))
                    .front();
            for (const QString& rel : {subFolder, siblingFolder}) {
                QDir().mkpath(home + '/' + rel);
                auto folder = t.create<QVFolderMO>([&](QVFolderMO& m) {
                    m.setValue("name", rel);
                    m.setValue("indexPath", urlOf(home + '/' + rel));
                    m.setValue("folderId", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
                    m.setValue("folderType", 1);
                    m.setObject("parentFolder", root);
                });
                const auto* c = free.back();
                free.pop_back();
                auto mo =
                    t.fetchObjects<QVContentMO>(qv::db::FetchRequest::forClass<QVContentMO>(
                                                    qv::db::Predicate::equal("contentId", c->contentId)))
                        .front();
                ASSERT_TRUE(
                    QFile::rename(c->fullPath, home + '/' + rel + '/' + QFileInfo(c->fullPath).fileName()));
                mo->move(folder);
                fileIn[rel] = c->contentId;
            }
        });
        ASSERT_TRUE(qv::reg::testing::writeFile(home + "/.Trash/AB/old.pdf", "trashed"));
    }
};

TEST_F(HomeFolderChange, TheCheckAnswersTheFirstFailingTestInItsOrder) {
    const QString base = user.home + "/Candidates";
    QDir().mkpath(base + "/Fine");
    QDir().mkpath(base + "/.hidden");
    QDir().mkpath(base + "/a:b");
    ASSERT_TRUE(qv::reg::testing::writeFile(base + "/plain.txt", "x"));
    // 180 units pass the length test, 181 do not.
    const QString at180 = base + '/' + QString(180 - base.size() - 1, 'l');
    const QString at181 = at180 + 'l';
    QDir().mkpath(at180);
    QDir().mkpath(at181);
    QDir().mkpath(home + "/Inside");
    // A user root folder elsewhere, and a folder inside it.
    QDir().mkpath(user.home + "/Mine/Deeper");
    const QString parent = QFileInfo(home).path();

    const struct {
        const char* session;
        QVariant path;
        qint64 expected;
    } cases[] = {
        {"noPath", QVariant(), raw(qv::reg::TaskError::TskErr_InvalidParam)},
        {"181", at181, code(qv::reg::ActErr_OverMaxLength)},
        {"dot", base + "/.hidden", code(qv::reg::ActErr_InvalidFileName)},
        {"colon", base + "/a:b", code(qv::reg::ActErr_InvalidFileName)},
        {"missing", base + "/None", code(qv::reg::ActErr_FolderNotExist)},
        {"file", base + "/plain.txt", code(qv::reg::ActErr_DazuFolder_Invalid)},
        {"child", home + "/Inside", code(qv::reg::ActErr_DazuFolder_Parent2Child)},
        {"parent", parent, code(qv::reg::ActErr_DazuFolder_Child2Parent)},
        {"equal", home, code(qv::reg::ActErr_DazuFolder_Exist)},
        {"userRoot", user.home + "/Mine/Deeper", code(qv::reg::ActErr_DazuFolder_Invalid)},
        {"180", at180, 0},
        {"fine", base + "/Fine", 0},
    };
    QVariantList messages{request("ACTION_USERFOLDER_ROOT_ADD", "mine", {{"PATH", user.home + "/Mine"}})};
    for (const auto& c : cases) {
        QVariantMap m = request("ACTION_ROOT_CHANGE_CHECK", c.session);
        if (c.path.isValid()) m.insert("PATH", c.path);
        messages << m;
    }
    const QStringList before = sql("SELECT * FROM Folder ORDER BY Z_PK");
    const auto codes = send(messages);
    ASSERT_EQ(codes.at("mine"), 0);
    for (const auto& c : cases)
        EXPECT_EQ(codes.at(c.session), c.expected) << c.session;
    // A check changes nothing: the folders are those of the user root folder's add.
    EXPECT_EQ(sql("SELECT count(*) FROM Folder").value(0).toInt(), before.size() + 2);
}

// A folder the engine's user may not list or may not write to is refused with the access code;
// the engine runs held to the mode bits, as an ordinary user's does.
TEST_F(HomeFolderChange, TheCheckRefusesAFolderThatCannotBeReadOrWritten) {
    const QString base = user.home + "/Modes";
    for (const char* name : {"NoRead", "NoWrite", "Fine"})
        ASSERT_TRUE(QDir().mkpath(base + '/' + name));
    ASSERT_TRUE(QFile::setPermissions(base + "/NoRead", QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QFile::setPermissions(base + "/NoWrite", QFile::ReadOwner | QFile::ExeOwner));
    restartHeldToPermissions();
    if (IsSkipped() || HasFatalFailure()) return;
    const struct {
        const char* session;
        QString path;
        qint64 expected;
    } cases[] = {
        {"noRead", base + "/NoRead", code(qv::reg::ActErr_FolderAccessError)},
        {"noWrite", base + "/NoWrite", code(qv::reg::ActErr_FolderAccessError)},
        {"fine", base + "/Fine", 0},
    };
    QVariantList messages;
    for (const auto& c : cases)
        messages << request("ACTION_ROOT_CHANGE_CHECK", c.session, {{"PATH", c.path}});
    const auto codes = send(messages);
    for (const auto& c : cases)
        EXPECT_EQ(codes.at(c.session), c.expected) << c.session;
}

TEST_F(HomeFolderChange, AnUnrelatedFolderTakesTheLibraryAlongUnderFreeNames) {
    const QString target = user.home + "/Elsewhere/Library";
    // In the way at the new place: a folder of the sub-folder's name holding a file of its
    // content's name, and a file of a top-level content's name.
    const QString taxFile =
        one("SELECT fileName FROM Content WHERE contentId = '" + fileIn.at(subFolder) + "'");
    const QString topFile =
        one("SELECT c.fileName FROM Content c WHERE c.contentFolder = " + homeRow +
            " AND c.isInTrash = 0 AND c.docCollection IS NULL AND c.fileType = 1 LIMIT 1");
    ASSERT_FALSE(topFile.isEmpty());
    ASSERT_TRUE(qv::reg::testing::writeFile(target + '/' + subFolder + '/' + taxFile, "in the way"));
    ASSERT_TRUE(qv::reg::testing::writeFile(target + '/' + topFile, "in the way too"));
    const QString oldHomeId = one("SELECT folderId FROM Folder WHERE Z_PK = " + homeRow);
    // Every stored file's bytes by content, to compare at the new place.
    std::map<QString, QString> copies;
    const QString keep = user.home + "/before";
    for (const QString& row :
         sql("SELECT c.contentId || '|' || f.indexPath || c.fileName FROM Content c JOIN "
             "Folder f ON c.contentFolder = f.Z_PK WHERE c.isInTrash = 0 AND c.fileName <> ''")) {
        const QString id = row.section('|', 0, 0);
        ASSERT_TRUE(copyFile(QUrl(row.section('|', 1)).toLocalFile(), keep + '/' + id));
        copies[id] = keep + '/' + id;
    }
    const qint64 contentCount = one("SELECT count(*) FROM Content").toLongLong();

    std::unique_ptr<BusPeer> peer;
    EXPECT_EQ(send({rootChange("move", target, true)}, &peer).at("move"), 0);
    const auto progress = progressOf(*peer, "move");
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.back().first, progress.back().second);

    // The store's home folder is the new place, a new record; the old one is gone.
    EXPECT_EQ(sql("SELECT indexPath || '|' || name || '|' || isTopLevel FROM Folder WHERE folderType = 1 AND "
                  "parentFolder IS NULL"),
              QStringList{urlOf(target) + "|Quvindra Zove|1"});
    EXPECT_TRUE(sql("SELECT Z_PK FROM Folder WHERE folderId = '" + oldHomeId + "'").isEmpty());
    // Nothing was lost: the library's contents plus the two files that lay at the new place.
    EXPECT_EQ(one("SELECT count(*) FROM Content").toLongLong(), contentCount + 2);
    // Every stored file opens at its new path with its own bytes; the renames are recorded.
    for (const auto& [id, copy] : copies) {
        const QString now = QUrl(one("SELECT f.indexPath || c.fileName FROM Content c JOIN Folder f ON "
                                     "c.contentFolder = f.Z_PK WHERE c.contentId = '" +
                                     id + "'"))
                                .toLocalFile();
        EXPECT_TRUE(now.startsWith(target + '/')) << now.toStdString();
        EXPECT_TRUE(sameBytes(copy, now)) << now.toStdString();
    }
    EXPECT_NE(one("SELECT fileName FROM Content WHERE contentId = '" + fileIn.at(subFolder) + "'"), taxFile);
    for (const QString& rel : {subFolder, siblingFolder})
        EXPECT_FALSE(folderRowAt(target + '/' + rel).isEmpty()) << rel.toStdString();
    // The trash went over; the old home keeps nothing that was copied, nor its trash.
    EXPECT_TRUE(QFileInfo(target + "/.Trash/AB/old.pdf").isFile());
    EXPECT_FALSE(QFileInfo::exists(home + "/.Trash"));
    EXPECT_FALSE(QFileInfo::exists(home + '/' + topFile));
    EXPECT_FALSE(QFileInfo::exists(home + '/' + subFolder));
    EXPECT_TRUE(QFileInfo(home).isDir());
}

TEST_F(HomeFolderChange, AnUnrelatedFolderWithoutTheDataDropsTheOldTreeAndAdoptsWhatLiesThere) {
    const QString target = user.home + "/Adopted";
    ASSERT_TRUE(copyFile(samplePdf(), target + "/one.pdf"));
    ASSERT_TRUE(copyFile(sampleJpeg(), target + "/Sub/two.jpg"));
    const QStringList oldTree = treeHash(home);
    const QString dropped = fileIn.at(subFolder);

    EXPECT_EQ(send({rootChange("adopt", target, false)}).at("adopt"), 0);
    // Only what lies at the new place is stored, in its folders; the old tree is not touched on disk.
    QStringList files = storedFiles();
    files.sort();
    EXPECT_EQ(files, (QStringList{target + "/Sub/two.jpg", target + "/one.pdf"}));
    EXPECT_EQ(one("SELECT count(*) FROM Folder WHERE indexPath LIKE '" + urlOf(home) + "%'"), "0");
    EXPECT_EQ(treeHash(home, true).filter(QRegularExpression("^(?!(.*/)?\\.Trash/)")),
              oldTree.filter(QRegularExpression("^(?!(.*/)?\\.Trash/)")));
    // The dropped contents' own files went with them; the new ones got thumbnails.
    EXPECT_FALSE(QFileInfo::exists(thumbnailFolder(dropped)));
    for (const QString& id : sql("SELECT contentId FROM Content WHERE docCollection IS NULL"))
        EXPECT_TRUE(QFileInfo::exists(thumbnailFolder(id) + "/1.thumbnail.jpg")) << id.toStdString();
}

TEST_F(HomeFolderChange, AFolderInsideTheOldHomeBecomesTheHomeRegisteredOrNot) {
    // The fixture's folder lies in a hidden folder, where nothing is registered: the library moves
    // to a plain one first.
    ASSERT_TRUE(QDir().mkpath(user.home + "/Home"));
    ASSERT_EQ(send({rootChange("away", user.home + "/Home", true)}).at("away"), 0);
    home = user.home + "/Home";
    homeRow = one("SELECT Z_PK FROM Folder WHERE folderType = 1 AND parentFolder IS NULL");
    // Registered: the sub-folder becomes the home record with its own id, its content stays, the
    // rest leaves the store; nothing changes on disk.
    const QString taxRow = folderRowAt(home + '/' + subFolder);
    const QString taxId = one("SELECT folderId FROM Folder WHERE Z_PK = " + taxRow);
    const QStringList disk = treeHash(home);
    EXPECT_EQ(send({rootChange("registered", home + '/' + subFolder, true)}).at("registered"), 0);
    EXPECT_EQ(sql("SELECT Z_PK || '|' || folderId || '|' || name || '|' || isTopLevel || '|' || "
                  "ifnull(parentFolder, '') FROM Folder WHERE folderType = 1 AND parentFolder IS NULL"),
              QStringList{taxRow + '|' + taxId + "|Quvindra Zove|1|"});
    EXPECT_EQ(sql("SELECT contentId FROM Content WHERE docCollection IS NULL AND contentFolder IS NOT NULL"),
              QStringList{fileIn.at(subFolder)});
    EXPECT_EQ(treeHash(home).filter(QRegularExpression("^(?!(.*/)?\\.Trash/)")),
              disk.filter(QRegularExpression("^(?!(.*/)?\\.Trash/)")));

    // Not registered: a fresh tree of the new place; the old home's records go.
    const QString fresh = home + '/' + subFolder + "/Fresh";
    ASSERT_TRUE(copyFile(samplePdf(), fresh + "/new.pdf"));
    homeRow = taxRow;
    EXPECT_EQ(send({rootChange("fresh", fresh, true)}).at("fresh"), 0);
    EXPECT_EQ(storedFiles(), QStringList{fresh + "/new.pdf"});
    EXPECT_TRUE(sql("SELECT Z_PK FROM Folder WHERE Z_PK = " + taxRow).isEmpty());
    EXPECT_EQ(sql("SELECT name FROM Folder WHERE folderType = 1 AND parentFolder IS NULL"),
              QStringList{"Quvindra Zove"});
}

TEST_F(HomeFolderChange, AFolderAroundTheOldHomeMakesItASubFolderAndCopiesNothing) {
    // First away from the fixture's folder (whose parent holds the store), then to its parent.
    const QString around = user.home + "/Around";
    const QString inner = around + "/Library";
    ASSERT_TRUE(QDir().mkpath(inner));
    EXPECT_EQ(send({rootChange("away", inner, true)}).at("away"), 0);
    const QString innerRow = one("SELECT Z_PK FROM Folder WHERE folderType = 1 AND parentFolder IS NULL");
    ASSERT_TRUE(copyFile(samplePdf(), around + "/beside.pdf"));
    const QStringList innerDisk = treeHash(inner);
    const qint64 count = one("SELECT count(*) FROM Content").toLongLong();

    EXPECT_EQ(send({rootChange("up", around, true)}).at("up"), 0);
    // The old home record is a sub-folder of the new one under its directory's name.
    const QString newRow = one("SELECT Z_PK FROM Folder WHERE folderType = 1 AND parentFolder IS NULL");
    EXPECT_NE(newRow, innerRow);
    EXPECT_EQ(
        sql("SELECT name || '|' || isTopLevel || '|' || parentFolder FROM Folder WHERE Z_PK = " + innerRow),
        QStringList{"Library|0|" + newRow});
    EXPECT_EQ(one("SELECT indexPath FROM Folder WHERE Z_PK = " + newRow), urlOf(around));
    // Only the file beside it is new; nothing was copied.
    EXPECT_EQ(one("SELECT count(*) FROM Content").toLongLong(), count + 1);
    // The trash moved up with the home folder; nothing else of the old home changed.
    const QRegularExpression notTrash("^(?!(.*/)?\\.Trash/)");
    EXPECT_EQ(treeHash(inner).filter(notTrash), innerDisk.filter(notTrash));
    EXPECT_TRUE(QFileInfo::exists(around + "/.Trash"));
    EXPECT_TRUE(storedFiles().contains(around + "/beside.pdf"));
}

// ---- user folders ----

class UserFolders : public Library {
protected:
    QString share; // a folder the engine's mount table shows as a network share
    int extraTopLevel = 0;

    void prepare(qv::testing::LibraryFixture& f) override {
        share = user.home + "/Share";
        QDir().mkpath(share);
        mountTable = user.home + "/mountinfo";
        const std::string line =
            "900 1 0:99 / " + share.toStdString() + " rw,relatime shared:1 - cifs //server/share rw\n";
        QFile m(mountTable);
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        m.write(QByteArray::fromStdString(line));
        // Top-level items beside the home folder, to reach the limit.
        f.stack().performAndWait([&](qv::db::TransactionContext& t) {
            for (int i = 0; i < extraTopLevel; ++i)
                t.create<qv::db::QVFolderAliasMO>([&](qv::db::QVFolderAliasMO& a) {
                    a.setValue("name", QStringLiteral("item%1").arg(i));
                    a.setValue("isTopLevel", true);
                    a.setValue("sortIndex", i + 1);
                });
        });
    }
    QString aliasIndexOf(const QString& path) const {
        return one(
            "SELECT a.sortIndex || '/' || f.sortIndex FROM Folder a JOIN Folder f ON a.originalFolder = "
            "f.Z_PK WHERE f.indexPath = '" +
            urlOf(path) + "'");
    }
};

TEST_F(UserFolders, ATreeOfThreeLevelsIsRegisteredInPlaceWithoutACopy) {
    const QString papers = user.home + "/Papers";
    ASSERT_TRUE(copyFile(samplePdf(), papers + "/a.pdf"));
    ASSERT_TRUE(copyFile(sampleJpeg(), papers + "/L1/b.jpg"));
    ASSERT_TRUE(copyFile(samplePdf(), papers + "/L1/L2/c.pdf"));
    const QStringList disk = treeHash(papers);
    const QStringList managedBefore = treeHash(user.suite + "/Managed");

    std::unique_ptr<BusPeer> peer;
    QVariantMap add =
        request("ACTION_USERFOLDER_ADD", "add", {{"PATH", papers}, {"PROCESSSESSIONID", "add-p"}});
    EXPECT_EQ(send({add}, &peer).at("add"), 0);
    EXPECT_EQ(progressOf(*peer, "add"), (QList<std::pair<qint64, qint64>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));

    // Three folder records of the user type in a chain, the top one with its alias after the home.
    EXPECT_EQ(sql("SELECT f.name || '<' || ifnull(p.name, '') || '|' || f.folderType FROM Folder f LEFT JOIN "
                  "Folder p ON f.parentFolder = p.Z_PK WHERE f.indexPath LIKE '" +
                  urlOf(papers) + "%' ORDER BY f.Z_PK"),
              (QStringList{"Papers<|2", "L1<Papers|2", "L2<L1|2"}));
    EXPECT_EQ(aliasIndexOf(papers), "1/1");
    // The documents are the user's files where they lie; no file was copied anywhere.
    QStringList files = storedFiles().filter(papers);
    files.sort();
    EXPECT_EQ(files, (QStringList{papers + "/L1/L2/c.pdf", papers + "/L1/b.jpg", papers + "/a.pdf"}));
    EXPECT_EQ(treeHash(papers), disk);
    QStringList managedNew;
    for (const QString& line : treeHash(user.suite + "/Managed"))
        if (!managedBefore.contains(line)) managedNew << line.section(' ', 0, 0);
    for (const QString& p : managedNew)
        EXPECT_TRUE(p.contains("/thumbnail/") || p.startsWith(".") || p.contains("Journal"))
            << p.toStdString();
}

class UserFoldersAtTheLimit : public UserFolders {
protected:
    void SetUp() override {
        extraTopLevel = 399; // 400 top-level items with the home folder
        UserFolders::SetUp();
    }
};

TEST_F(UserFoldersAtTheLimit, The400thItemIsTakenTheNextIsRefusedAndANetworkFolderGetsType3) {
    QDir().mkpath(user.home + "/More");
    const QStringList before = sql("SELECT * FROM Folder ORDER BY Z_PK");
    const auto codes = send({request("ACTION_USERFOLDER_ROOT_ADD", "share", {{"PATH", share}}),
                             request("ACTION_USERFOLDER_ROOT_ADD", "more", {{"PATH", user.home + "/More"}})});
    EXPECT_EQ(codes.at("share"), 0);
    EXPECT_EQ(codes.at("more"), code(qv::reg::ActErr_UserFolder_OverMaxCount));
    EXPECT_EQ(aliasIndexOf(share), "400/400");
    EXPECT_EQ(one("SELECT folderType FROM Folder WHERE Z_PK = " + folderRowAt(share)), "3");
    // The refused add changed nothing: only the share's record and alias are new.
    EXPECT_EQ(sql("SELECT count(*) FROM Folder").value(0).toInt(), before.size() + 2);
    EXPECT_TRUE(
        sql("SELECT Z_PK FROM Folder WHERE indexPath = '" + urlOf(user.home + "/More") + "'").isEmpty());
}

TEST_F(UserFolders, OrderAndRemovalKeepTheOthersInPlaceAndAnInnerRootItsAlias) {
    const QString outer = user.home + "/Outer", inner = outer + "/Inner", other = user.home + "/Other";
    ASSERT_TRUE(copyFile(samplePdf(), outer + "/out.pdf"));
    ASSERT_TRUE(copyFile(samplePdf(), inner + "/in.pdf"));
    QDir().mkpath(other);
    // 1 Inner, 2 Other, 3 Outer (which holds Inner: its registration keeps Inner's records).
    auto codes = send({request("ACTION_USERFOLDER_ADD", "inner", {{"PATH", inner}}),
                       request("ACTION_USERFOLDER_ROOT_ADD", "other", {{"PATH", other}}),
                       request("ACTION_USERFOLDER_ADD", "outer", {{"PATH", outer}})});
    for (const char* s : {"inner", "other", "outer"})
        EXPECT_EQ(codes.at(s), 0) << s;
    EXPECT_EQ(aliasIndexOf(inner), "1/1");
    EXPECT_EQ(aliasIndexOf(other), "2/2");
    EXPECT_EQ(aliasIndexOf(outer), "3/3");
    const QString innerRow = folderRowAt(inner), outerRow = folderRowAt(outer), otherRow = folderRowAt(other);
    EXPECT_EQ(one("SELECT parentFolder FROM Folder WHERE Z_PK = " + innerRow), outerRow);
    EXPECT_EQ(storedFiles().filter(user.home + "/Outer").size(), 2);

    // Index 2 of 1, 2, 3 goes: the others close up; the home folder cannot be released.
    codes = send(
        {request("ACTION_USERFOLDER_REMOVE", "removeOther", {{"OBJECTID", objectId("Folder", otherRow)}}),
         request("ACTION_USERFOLDER_REMOVE", "removeHome", {{"OBJECTID", objectId("Folder", homeRow)}})});
    EXPECT_EQ(codes.at("removeOther"), 0);
    EXPECT_EQ(codes.at("removeHome"), code(qv::reg::ActErr_DBCoreDataError));
    EXPECT_EQ(aliasIndexOf(inner), "1/1");
    EXPECT_EQ(aliasIndexOf(outer), "2/2");
    EXPECT_TRUE(folderRowAt(other).isEmpty());
    EXPECT_FALSE(folderRowAt(home).isEmpty());

    // The order as given; then the outer folder goes, the inner one stays a root with its alias
    // and its document; the user's files stay on disk.
    codes = send(
        {request("ACTION_USERFOLDER_ORDER", "order",
                 {{"FOLDERIDS", QVariantList{objectId("Folder", homeRow), objectId("Folder", outerRow),
                                             objectId("Folder", innerRow)}}}),
         request("ACTION_USERFOLDER_REMOVE", "removeOuter", {{"OBJECTID", objectId("Folder", outerRow)}})});
    EXPECT_EQ(codes.at("order"), 0);
    EXPECT_EQ(codes.at("removeOuter"), 0);
    EXPECT_TRUE(folderRowAt(outer).isEmpty());
    EXPECT_EQ(sql("SELECT ifnull(parentFolder, 'none') FROM Folder WHERE Z_PK = " + innerRow),
              QStringList{"none"})
        << sql("SELECT Z_PK || ' ' || name || ' ' || ifnull(parentFolder, '-') || ' ' || folderType FROM "
               "Folder")
               .join("; ")
               .toStdString();
    EXPECT_EQ(aliasIndexOf(inner), "1/1");
    EXPECT_EQ(storedFiles().filter(user.home + "/Outer"), QStringList{inner + "/in.pdf"});
    EXPECT_TRUE(QFileInfo(outer + "/out.pdf").isFile());
}

} // namespace

namespace {

// The folder executor's delegate, recording its reports; `onStart` runs at the first progress.
struct Recorder : qv::reg::ActionImplementDelegate {
    std::vector<QString> events;
    std::function<void()> onStart;
    void actionProgress(int64_t done, int64_t total) override {
        events.push_back(QStringLiteral("progress %1/%2").arg(done).arg(total));
        if (done == 0 && onStart) onStart();
    }
    void actionProgressWithData(int64_t, int64_t, const std::optional<QVariantMap>&) override {}
    void occuredActionError(ActionErr e, int64_t, const QVariant&) override {
        events.push_back("error " + QString::number(qint64(e)));
    }
    void contentRegisterFinished(const QVariant&) override {}
    void actionFinished(const QVariant&) override { events.push_back("finished"); }
    void cancelFinished(ActionErr, const QVariant&) override {}
    void errorHandleFinished(ActionErr, const QVariant&) override {}
    void actionWillDoOCR(const std::optional<QVariantList>&) override { events.push_back("ocr"); }
    void actionWasCanceled(const QVariant&) override { events.push_back("canceled"); }
    void actionWasPaused(const QVariant&) override {}
};

} // namespace

// A file that goes between the folder's walk and its registration aborts the add, and the undo
// leaves the store and the managed folder as they were (the executor over the test's own store).
TEST(UserFolderAdd, AFileGoneDuringTheAddRegistersNothing) {
    const QString suite = QString::fromStdString(qv::paths::suiteSupportDir());
    QString error;
    auto fixture = qv::testing::LibraryFixture::make(suite, &error);
    ASSERT_TRUE(fixture) << error.toStdString();
    const QString pdf = fixture->contents().front().fullPath;
    const QString store = fixture->storePath();
    fixture.reset();
    ASSERT_TRUE(qv::db::DataStackManager::shared());
    // Below no hidden folder (the data folder is one): hidden items are never registered.
    const QString folder = QString::fromStdString(qv::testing::makeTempDir("added"));
    for (const char* name : {"a.pdf", "b.pdf", "Sub/c.pdf"})
        ASSERT_TRUE(copyFile(pdf, folder + '/' + name));
    const QStringList foldersBefore = sqlRows(store, "SELECT Z_PK || indexPath FROM Folder ORDER BY Z_PK");
    const QStringList contentsBefore = sqlRows(store, "SELECT Z_PK || contentId FROM Content ORDER BY Z_PK");
    const QStringList managedBefore = treeHash(suite + "/Managed/Content");

    auto record = std::make_shared<qv::reg::ActionInfo>();
    record->className = "ActionInfo_ACTION_USERFOLDER_ADD";
    record->set("_inPath", QDir::cleanPath(folder));
    record->set("_inOCRLang", qint64(9999));
    Recorder r;
    r.onStart = [&] { QFile::remove(QDir::cleanPath(folder) + "/Sub/c.pdf"); };
    qv::reg::ActionImplementFolder e(raw(qv::reg::FolderActionType::UserFolderAdd));
    e._parameter = QVariant::fromValue(record);
    e.delegate = &r;
    e.doActionFromDazu();
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.events.back(), "error " + QString::number(qint64(qv::reg::ActErr_AddUserAbort)));
    EXPECT_EQ(sqlRows(store, "SELECT Z_PK || indexPath FROM Folder ORDER BY Z_PK"), foldersBefore);
    EXPECT_EQ(sqlRows(store, "SELECT Z_PK || contentId FROM Content ORDER BY Z_PK"), contentsBefore);
    EXPECT_EQ(treeHash(suite + "/Managed/Content"), managedBefore);
}

// ---- folders changed outside the suite ----

namespace {

class FolderSync : public UserFolders {
protected:
    QString watched;
    void addWatched(const QStringList& files) {
        watched = user.home + "/Watched";
        for (const QString& f : files)
            ASSERT_TRUE(copyFile(samplePdf(), watched + '/' + f));
        ASSERT_EQ(send({request("ACTION_USERFOLDER_ADD", "watch", {{"PATH", watched}})}).at("watch"), 0);
    }
    // One sync request of the action, its final reply and its progress.
    QVariantMap sync(const char* action, const QString& session, QList<std::pair<qint64, qint64>>* progress,
                     const QString& folderRow = {}) {
        QVariantMap m = request(action, session, {{"PROCESSSESSIONID", session + "-p"}});
        if (!folderRow.isEmpty()) m.insert("OBJECTID", objectId("Folder", folderRow));
        auto peer = homeApplication({m});
        const QVariantMap reply = finalReply(*peer, session, 120000);
        if (progress) *progress = progressOf(*peer, session);
        return reply;
    }
    QStringList filesBelow(const QString& folder) const {
        QStringList out = storedFiles().filter(folder + '/');
        out.sort();
        return out;
    }
};

using Progress = QList<std::pair<qint64, qint64>>;

} // namespace

TEST_F(FolderSync, WhatAppearedIsRegisteredOnceAndNothingNewGivesOnlyTheClosingStep) {
    addWatched({"x.pdf", "Inner/y.pdf"});
    // A user folder inside the watched one is walked once, with it.
    ASSERT_TRUE(QDir().mkpath(watched + "/Inner/Deep"));
    ASSERT_EQ(
        send({request("ACTION_USERFOLDER_ADD", "inner2", {{"PATH", watched + "/Inner/Deep"}})}).at("inner2"),
        0);
    ASSERT_TRUE(copyFile(samplePdf(), watched + "/New/n1.pdf"));
    ASSERT_TRUE(copyFile(samplePdf(), watched + "/Inner/Deep/n2.pdf"));
    Progress progress;
    const QString row = folderRowAt(watched);
    QVariantMap reply = sync("ACTION_FOLDER_UPDATE", "update", &progress, row);
    EXPECT_EQ(reply.value("ERROR_CODE"), 0);
    // The folder, the two files, then the closing step, which counts nothing here.
    EXPECT_EQ(progress, (Progress{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(reply.value("FOLDERS").toList().size(), 1);
    EXPECT_EQ(reply.value("FILES").toList().size(), 2);
    EXPECT_EQ(reply.value("OUT_KEY_DELDATA_COUNT"), 0);
    EXPECT_EQ(filesBelow(watched), (QStringList{watched + "/Inner/Deep/n2.pdf", watched + "/Inner/y.pdf",
                                                watched + "/New/n1.pdf", watched + "/x.pdf"}));
    EXPECT_EQ(
        sql("SELECT p.name FROM Folder f JOIN Folder p ON f.parentFolder = p.Z_PK WHERE f.indexPath = '" +
            urlOf(watched + "/New") + "'"),
        QStringList{"Watched"});

    reply = sync("ACTION_FOLDER_UPDATE", "again", &progress, row);
    EXPECT_EQ(reply.value("ERROR_CODE"), 0);
    EXPECT_EQ(progress, (Progress{{0, 0}}));
    EXPECT_FALSE(reply.contains("FILES"));

    // The JPEG pages of a ".qvjpgs" folder become one document named after it, pages in order.
    for (const char* page : {"1.jpg", "2.jpg", "3.jpg"})
        ASSERT_TRUE(copyFile(sampleJpeg(), watched + "/Trip.qvjpgs/" + page));
    reply = sync("ACTION_FOLDER_UPDATE", "trip", &progress, row);
    EXPECT_EQ(reply.value("ERROR_CODE"), 0);
    const QString trip = one("SELECT Z_PK FROM Content WHERE title = 'Trip' AND fileType = 3");
    ASSERT_FALSE(trip.isEmpty());
    EXPECT_EQ(sql("SELECT pageNumber || ':' || fileName FROM Content WHERE docCollection = " + trip +
                  " ORDER BY pageNumber"),
              (QStringList{"1:1.jpg", "2:2.jpg", "3:3.jpg"}));
}

namespace {

// Two documents known by a bookmark only (no folder): "linked.pdf", which lies in the watched folder,
// and "lost.pdf", whose file was deleted after its bookmark was made.
class BookmarkSync : public FolderSync {
protected:
    void prepare(qv::testing::LibraryFixture& f) override {
        FolderSync::prepare(f);
        watched = user.home + "/Watched";
        ASSERT_TRUE(copyFile(samplePdf(), watched + "/linked.pdf"));
        ASSERT_TRUE(copyFile(samplePdf(), user.home + "/Gone/lost.pdf"));
        f.stack().performAndWait([&](qv::db::TransactionContext& t) {
            for (const QString& file : {watched + "/linked.pdf", user.home + "/Gone/lost.pdf"}) {
                auto c = t.create<QVContentMO>();
                c->setValue("title", QFileInfo(file).baseName());
                c->setValue("fileName", QFileInfo(file).fileName());
                c->setValue("fileType", 1);
                c->setValue("totalPages", 1);
                c->setValue("isInTrash", false);
                // The bookmark lies where the store looks for the document's one.
                // (This program's support folder is not the engine's: the same place below the engine's.)
                const QString ours = QString::fromStdString(qv::paths::suiteSupportDir());
                QString mark = qv::db::ContentProperties::bookmarkPath(*c).value_or(QString());
                ASSERT_TRUE(mark.startsWith(ours + '/')) << mark.toStdString();
                mark = user.suite + mark.mid(ours.size());
                const auto data = qv::bookmark::create(QFile::encodeName(file).toStdString());
                ASSERT_TRUE(data);
                QDir().mkpath(QFileInfo(mark).path());
                QFile out(mark);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                out.write(data->data(), qint64(data->size()));
            }
        });
        ASSERT_TRUE(QFile::remove(user.home + "/Gone/lost.pdf"));
    }
    QStringList bookmarked() const {
        return sql("SELECT Z_PK || '|' || fileName || '|' || ifnull(contentFolder, '') || '|' || isInTrash "
                   "FROM Content WHERE fileName IN ('linked.pdf', 'lost.pdf') ORDER BY Z_PK");
    }
};

} // namespace

// A document known by its bookmark is not registered a second time when its folder is added and
// walked; a bookmark that no longer resolves changes nothing: the update of every root neither
// drops nor doubles its document, nor fails.
TEST_F(BookmarkSync, AKnownBookmarkIsNotRegisteredTwiceAndOneThatNoLongerResolvesChangesNothing) {
    const QStringList before = bookmarked();
    ASSERT_EQ(before.size(), 2);
    ASSERT_EQ(send({request("ACTION_USERFOLDER_ADD", "watch", {{"PATH", watched}})}).at("watch"), 0);
    const QVariantMap reply = sync("ACTION_FOLDER_UPDATE", "update", nullptr);
    EXPECT_EQ(reply.value("ERROR_CODE"), 0);
    EXPECT_FALSE(reply.contains("ERROR_ITEMS"));
    const QStringList after = bookmarked();
    ASSERT_EQ(after.size(), 2) << after.join(' ').toStdString();
    EXPECT_EQ(after.last(), before.last()) << "the lost one as it was";
    EXPECT_EQ(one("SELECT count(*) FROM Content WHERE fileName = 'linked.pdf'"), "1");
}

// A file the engine may not look at (its folder has no search right for it) is kept in the store and
// reported, while a file really gone leaves it; the engine runs held to the mode bits.
TEST_F(FolderSync, AFileThatCannotBeLookedAtIsKeptAndReported) {
    addWatched({"a.pdf", "gone.pdf", "Locked/b.pdf"});
    ASSERT_TRUE(QFile::remove(watched + "/gone.pdf"));
    const QString locked = one("SELECT contentId FROM Content WHERE fileName = 'b.pdf'");
    ASSERT_FALSE(locked.isEmpty());
    ASSERT_TRUE(QFile::setPermissions(watched + "/Locked", QFile::ReadOwner | QFile::WriteOwner));
    restartHeldToPermissions();
    if (IsSkipped() || HasFatalFailure()) return;
    const QVariantMap reply = sync("ACTION_FOLDER_UPDATE_DEL", "del", nullptr, folderRowAt(watched));
    // Once more, with nothing else gone: no action, and still the kept one reported.
    const QVariantMap again = sync("ACTION_FOLDER_UPDATE_DEL", "again", nullptr, folderRowAt(watched));
    QFile::setPermissions(watched + "/Locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(again.value("ERROR_CODE").toLongLong(), raw(qv::reg::TaskError::TskErr_NoHandleObject));
    EXPECT_EQ(again.value("ERROR_ITEMS").toList().size(), 1);
    EXPECT_EQ(reply.value("ERROR_CODE"), 0);
    EXPECT_EQ(reply.value("FILES").toList().size(), 1);
    EXPECT_EQ(filesBelow(watched), (QStringList{watched + "/Locked/b.pdf", watched + "/a.pdf"}));
    EXPECT_FALSE(folderRowAt(watched + "/Locked").isEmpty());
    const QVariantList kept = reply.value("ERROR_ITEMS").toList();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().toMap().value("ITEM").toString(), locked);
    EXPECT_EQ(kept.first().toMap().value("ERROR_CODE").toLongLong(), code(qv::reg::ActErr_FileAccessError));
}

// Input/output errors and a stale share's answer are no proof that an item has gone: a file and a
// folder the engine cannot look at for them are kept and reported, while the file really gone
// leaves the store.
TEST_F(FolderSync, AFileOrFolderThatAnswersAnIoOrStaleErrorIsKeptAndReported) {
    addWatched({"a.pdf", "gone.pdf", "io.pdf", "Stale/s.pdf"});
    ASSERT_TRUE(QFile::remove(watched + "/gone.pdf"));
    const QString io = one("SELECT contentId FROM Content WHERE fileName = 'io.pdf'");
    const QString staleRow = folderRowAt(watched + "/Stale");
    ASSERT_FALSE(io.isEmpty());
    ASSERT_FALSE(staleRow.isEmpty());
    engine.reset();
    engineEnvironment["QV_FS_FAULT"] =
        QString("errno:%1@1+/look:io.pdf,errno:%2@1+/look:Stale").arg(EIO).arg(ESTALE);
    start();
    const QStringList storedBefore = filesBelow(watched);
    const QVariantMap reply = sync("ACTION_FOLDER_UPDATE_DEL", "del", nullptr, folderRowAt(watched));
    EXPECT_EQ(reply.value("ERROR_CODE"), 0);
    EXPECT_EQ(reply.value("FILES").toList().size(), 1);
    EXPECT_TRUE(reply.value("FOLDERS").toList().isEmpty());
    QStringList expected = storedBefore;
    expected.removeAll(watched + "/gone.pdf");
    EXPECT_EQ(filesBelow(watched), expected);
    EXPECT_EQ(folderRowAt(watched + "/Stale"), staleRow);
    QMap<QString, qint64> kept;
    for (const QVariant& item : reply.value("ERROR_ITEMS").toList())
        kept.insert(item.toMap().value("ITEM").toString(), item.toMap().value("ERROR_CODE").toLongLong());
    const qint64 access = code(qv::reg::ActErr_FileAccessError);
    EXPECT_EQ(kept.value(io, -1), access);
    EXPECT_EQ(kept.size(), 2) << QStringList(kept.keys()).join(", ").toStdString();
    for (const char* f : {"a.pdf", "io.pdf", "Stale/s.pdf"})
        EXPECT_TRUE(QFileInfo(watched + '/' + f).isFile()) << f;
}

// The home application cancels on the progress report of the 2nd of 4 deletions (the engine holds
// that item, after its report, until the cancel has come): that item ends, none starts after it,
// and the reply gives the two.
TEST_F(FolderSync, ACancelOverTheBusAtTheSecondOfFourDeletionsEndsWithTheFirstTwo) {
    addWatched({"c1.pdf", "c2.pdf", "c3.pdf", "c4.pdf"});
    engine.reset();
    engineEnvironment["QVH_TEST_HOLD_SYNC_ITEM"] = "2";
    start();
    for (const char* f : {"c1.pdf", "c2.pdf", "c3.pdf", "c4.pdf"})
        ASSERT_TRUE(QFile::remove(watched + '/' + f));
    const QString contents = "SELECT contentId FROM Content WHERE fileName LIKE 'c_.pdf'";
    const QStringList before = sql(contents);
    ASSERT_EQ(before.size(), 4);
    QVariantMap m = request("ACTION_FOLDER_UPDATE_DEL", "del", {{"PROCESSSESSIONID", "del-p"}});
    m.insert("OBJECTID", objectId("Folder", folderRowAt(watched)));
    const QVariantMap cancel = request("ACTION_CONFIRM_CANCEL", "del", {{"CONFIRM_CANCEL", true}});
    BusPeer home("QuvindraDazuMain",
                 {"--name", qv::xpc::QVXPC_PROCESS_DAZU, "--send-file",
                  QString(qv::xpc::QVXPC_PROCESS_DBREGISTE) + ':' + messagesFile({m}), "--on",
                  QStringLiteral("ACTION_FOLDER_UPDATE_DEL_RE[COMPLETE_COUNT=2] sendfile %1 %2")
                      .arg(qv::xpc::QVXPC_PROCESS_DBREGISTE, messagesFile({cancel}))},
                 QString());
    ASSERT_TRUE(home.ready());
    const QVariantMap reply = finalReply(home, "del", 120000);
    EXPECT_EQ(reply.value("ERROR_CODE"), 0);
    QStringList replied;
    for (const QVariant& f : reply.value("FILES").toList())
        for (const QVariant& c : f.toMap().value("Content").toMap().value("deleted").toList())
            replied << c.toMap().value("contentId").toString();
    const QStringList after = sql(contents);
    EXPECT_EQ(replied.size(), 2);
    EXPECT_EQ(after.size(), 2);
    for (const QString& id : replied) {
        EXPECT_TRUE(before.contains(id)) << id.toStdString();
        EXPECT_FALSE(after.contains(id)) << id.toStdString();
    }
    const Progress progress = progressOf(home, "del");
    EXPECT_EQ(progress.value(progress.size() - 1), (std::pair<qint64, qint64>{2, 4})) << "no 3rd item ran";
}

TEST_F(FolderSync, WhatHasGoneLeavesTheStoreContentsFirstAndAnUnmountedShareLosesNothing) {
    addWatched({"a.pdf", "b.pdf", "Sub/c.pdf", "d.pdf"});
    ASSERT_TRUE(QFile::remove(watched + "/a.pdf"));
    ASSERT_TRUE(QFile::remove(watched + "/b.pdf"));
    ASSERT_TRUE(QDir(watched + "/Sub").removeRecursively());
    Progress progress;
    const QString row = folderRowAt(watched);
    QVariantMap reply = sync("ACTION_FOLDER_UPDATE_DEL", "del", &progress, row);
    EXPECT_EQ(reply.value("ERROR_CODE"), 0);
    EXPECT_EQ(progress, (Progress{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(reply.value("FILES").toList().size(), 3);
    EXPECT_EQ(reply.value("FOLDERS").toList().size(), 1);
    EXPECT_EQ(filesBelow(watched), QStringList{watched + "/d.pdf"});
    EXPECT_TRUE(folderRowAt(watched + "/Sub").isEmpty());
    EXPECT_FALSE(folderRowAt(watched).isEmpty());

    // Nothing gone: no action at all.
    reply = sync("ACTION_FOLDER_UPDATE_DEL", "none", nullptr, row);
    EXPECT_EQ(reply.value("ERROR_CODE").toLongLong(), raw(qv::reg::TaskError::TskErr_NoHandleObject));

    // A share's folder whose share is not mounted now looks empty: nothing of it leaves the store.
    ASSERT_TRUE(copyFile(samplePdf(), share + "/s.pdf"));
    ASSERT_EQ(send({request("ACTION_USERFOLDER_ADD", "share", {{"PATH", share}})}).at("share"), 0);
    ASSERT_EQ(one("SELECT folderType FROM Folder WHERE Z_PK = " + folderRowAt(share)), "3");
    ASSERT_TRUE(QFile::remove(share + "/s.pdf"));
    QFile m(mountTable);
    ASSERT_TRUE(m.open(QIODevice::WriteOnly | QIODevice::Truncate));
    m.close();
    reply = sync("ACTION_FOLDER_UPDATE_DEL", "unmounted", nullptr, folderRowAt(share));
    EXPECT_EQ(reply.value("ERROR_CODE").toLongLong(), raw(qv::reg::TaskError::TskErr_NoHandleObject));
    EXPECT_EQ(filesBelow(share), QStringList{share + "/s.pdf"});
}
