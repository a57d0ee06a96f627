// The real QvhRegister over a small real library, the home application played by a scripted bus
// peer: label requests and content searches, each outcome compared with what sqlite3 reads from
// the same store.
#include "EngineProcess.h"

#include "QVDBManager/ContentQuery.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "QVDBManager/StackSearches.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/LibraryFixture.h"

#include "TaskVocabulary.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace qv::xpc;
using qv::reg::testing::Engine;
using qv::reg::testing::finalReply;
using qv::reg::testing::homeApplication;
using qv::reg::testing::messagesFile;
using qv::reg::testing::rowOf;
using qv::reg::testing::run;
using qv::reg::testing::sqlRows;
using qv::reg::testing::UserHome;
using qv::reg::testing::withAction;
using qv::testing::BusPeer;
using qv::testing::waitUntil;

namespace {

class HomeRequests : public ::testing::Test {
protected:
    UserHome user;
    std::vector<qv::testing::LibraryContent> contents;
    QString workLabel, homeLabel;
    std::unique_ptr<Engine> engine;

    void SetUp() override {
        QString error;
        auto fixture = qv::testing::LibraryFixture::make(user.suite, &error);
        ASSERT_TRUE(fixture) << error.toStdString();
        contents = fixture->contents();
        fixture->stack().performAndWait([&](qv::db::TransactionContext& t) {
            int i = 0;
            for (const char* name : {"Work", "Home"}) {
                auto l = t.create<qv::db::QVLabelMO>([&](qv::db::QVLabelMO& m) {
                    m.setValue("name", QString::fromLatin1(name));
                    m.setValue("sortIndex", i++);
                });
            }
        });
        // The library's folder is the home folder, recorded as older stores did, without its place at
        // the top level: the engine gives it that place when it starts.
        workLabel = labelID(*fixture, "Work");
        homeLabel = labelID(*fixture, "Home");
        prepare(*fixture);
        fixture.reset(); // the engine is the store's one writer
        engine = std::make_unique<Engine>(user);
        ASSERT_TRUE(engine->serving());
    }
    // What a group of tests adds to the library before the engine starts.
    virtual void prepare(qv::testing::LibraryFixture&) {}
    static QString labelID(qv::testing::LibraryFixture& f, const char* name) {
        return f.stack().performAndWait([&](qv::db::TransactionContext& t) {
            const auto found =
                t.fetchObjects<qv::db::QVLabelMO>(qv::db::FetchRequest::forClass<qv::db::QVLabelMO>(
                    qv::db::Predicate::equal(QStringLiteral("name"), QString::fromLatin1(name))));
            return found.empty() ? QString() : found.front()->stringObjectID();
        });
    }
    // The home application sending `messages` in order; it stays to record what comes back.
    std::unique_ptr<BusPeer> home(const QVariantList& messages) { return homeApplication(messages); }
    // The reply of the session, once it is in (the bound is for the sanitizer builds, not a time to
    // meet).
    static QVariantMap replyOf(BusPeer& peer, const QString& session) {
        return finalReply(peer, session, 120000);
    }
    QString storePath() const { return user.store; }
    QStringList sql(const QString& statement) const { return sqlRows(user.store, statement); }
    static QVariantMap request(const char* action, const QString& session, QVariantMap fields = {}) {
        fields.insert("ACTION", QString::fromLatin1(action));
        fields.insert("SESSIONID", session);
        return fields;
    }
    // The store rows of the contents of a search reply's result chunks.
    static QStringList contentIds(const QVariantMap& reply) {
        QStringList ids;
        for (const QVariant& chunk : reply.value("FILES").toList())
            for (const QVariant& c : qv::db::StackSearches::decodeChunk(
                     chunk.toMap().value(qv::db::kFetchedResultsKey).toByteArray())) {
                ids << rowOf(c.toMap().value("objectId").toString());
            }
        return ids;
    }
};

} // namespace

TEST_F(HomeRequests, LabelRequestsChangeTheStoreAndRefuseWhatTheyMust) {
    const QString contentObj = contents.front().objectId;
    auto peer = home(
        {request("ACTION_LABEL_INIT", "init"), request("ACTION_LABEL_ADD", "add", {{"LABEL_NAME", "Travel"}}),
         request("ACTION_LABEL_ADD", "addTaken", {{"LABEL_NAME", "Work"}}),
         request("ACTION_LABEL_RENAME", "renameTaken", {{"LABEL_ID", homeLabel}, {"LABEL_NAME", "Travel"}}),
         request("ACTION_LABEL_RENAME", "rename", {{"LABEL_ID", homeLabel}, {"LABEL_NAME", "Private"}}),
         request("ACTION_LABEL_REMOVE", "removeContent", {{"LABEL_ID", contentObj}}),
         request("ACTION_LABEL_ORDER", "order", {{"LABEL_IDS", QVariantList{homeLabel, workLabel}}}),
         request("ACTION_LABEL_REMOVE", "remove", {{"LABEL_ID", workLabel}})});
    const QVariantMap init = replyOf(*peer, "init");
    EXPECT_EQ(init.value("ACTION"), "ACTION_LABEL_INIT_RE");
    EXPECT_EQ(init.value("ERROR_CODE"), 0);
    QStringList listed;
    for (const QVariant& l : init.value("LABELS").toList())
        listed << l.toMap().value("value").toString();
    EXPECT_EQ(listed, (QStringList{"Work", "Home"}));

    const qint64 sameName = raw(qv::reg::convertActionErrorToTaskError(qv::reg::ActErr_DBSameTagExist));
    const qint64 store = raw(qv::reg::convertActionErrorToTaskError(qv::reg::ActErr_DBCoreDataError));
    const struct {
        const char* session;
        qint64 code;
    } codes[] = {{"add", 0},    {"addTaken", sameName},   {"renameTaken", sameName},
                 {"rename", 0}, {"removeContent", store}, {"order", 0},
                 {"remove", 0}};
    for (const auto& c : codes)
        EXPECT_EQ(replyOf(*peer, c.session).value("ERROR_CODE").toLongLong(), c.code) << c.session;

    // The label order as given; the removal closes up the numbering; the content was no label
    // and is untouched.
    EXPECT_EQ(sql("SELECT name || ':' || sortIndex FROM Label ORDER BY sortIndex"),
              (QStringList{"Private:0", "Travel:1"}));
    EXPECT_EQ(sql("SELECT count(*) FROM Content").value(0).toLongLong(), qint64(contents.size()));
}

TEST_F(HomeRequests, ContentSearchesGiveWhatTheStoreHoldsInBothVersions) {
    using qv::db::QVContentQueryPredicate;
    QVariantMap all = QVContentQueryPredicate::queryAllContents(false).asDictionary();
    all.remove(QVContentQueryPredicate::kContentQueryAPIVersion);
    QVariantMap allV2 = all;
    allV2.insert(QVContentQueryPredicate::kContentQueryAPIVersion, 2);
    QVariantMap trashV2 = QVContentQueryPredicate::queryAllContents(true).asDictionary();
    trashV2.insert(QVContentQueryPredicate::kContentQueryAPIVersion, 2);
    auto peer = home({request("ACTION_FILE_SEARCH", "v1", {{"SEARCH", all}}),
                      request("ACTION_FILE_SEARCH", "v2", {{"SEARCH", allV2}}),
                      request("ACTION_FILE_SEARCH", "trash", {{"SEARCH", trashV2}}),
                      request("ACTION_FILE_SEARCH", "bad", {{"SEARCH", QVariantMap{{"predicates", 7}}}})});

    QStringList listed = sql("SELECT Z_PK FROM Content WHERE isInTrash = 0 AND docCollection IS NULL");
    QStringList trashed = sql("SELECT Z_PK FROM Content WHERE isInTrash = 1 AND docCollection IS NULL");
    listed.sort();
    trashed.sort();
    ASSERT_FALSE(listed.isEmpty());
    for (const char* session : {"v1", "v2"}) {
        const QVariantMap reply = replyOf(*peer, session);
        EXPECT_EQ(reply.value("ACTION"), "ACTION_FILE_SEARCH_RE") << session;
        EXPECT_EQ(reply.value("ERROR_CODE"), 0) << session;
        QStringList found = contentIds(reply);
        EXPECT_EQ(std::set<QString>(found.begin(), found.end()).size(), size_t(found.size())) << "duplicates";
        found.sort();
        EXPECT_EQ(found, listed) << session;
    }
    QStringList inTrash = contentIds(replyOf(*peer, "trash"));
    inTrash.sort();
    EXPECT_EQ(inTrash, trashed);
    const QVariantMap bad = replyOf(*peer, "bad");
    EXPECT_NE(bad.value("ERROR_CODE").toLongLong(), 0);
}

TEST_F(HomeRequests, StoreOnlyFileRequestsChangeWhatTheyNameAndNothingElse) {
    ASSERT_GE(contents.size(), 3u);
    const QString a = contents[0].objectId, b = contents[1].objectId, c = contents[2].objectId;
    const QString prefix = contents[0].title.left(2);
    const QStringList modifiedBefore =
        sql("SELECT Z_PK || ':' || ifnull(modifiedDate, '') FROM Content ORDER BY Z_PK");
    auto peer = home(
        {request("ACTION_FILE_FAVORITE", "fav", {{"FILEIDS", QVariantList{a, b}}, {"FAVORITE", true}}),
         request("ACTION_FILE_FAVORITE", "unfav", {{"FILEIDS", QVariantList{b}}, {"FAVORITE", false}}),
         request("ACTION_FILE_INVOICE", "inv", {{"FILEIDS", QVariantList{c}}, {"ISINVOICE", true}}),
         request("ACTION_FILE_METADATA_ADD", "add",
                 {{"METAOPTIONTYPE", "PaymentMethod"}, {"METANAME", "Voucher"}}),
         request("ACTION_FILE_METADATA_ADD", "addUnderContent",
                 {{"METAOPTIONTYPE", "PaymentMethod"}, {"METANAME", "Stray"}, {"METAID", a}}),
         request("ACTION_FILE_METADATA_ADD", "vendor",
                 {{"METAOPTIONTYPE", "Vendor"}, {"METANAME", "Vouchers Ltd"}}),
         request("ACTION_FILE_METADATA_INIT", "init", {{"METAOPTIONTYPE", QVariantList{"PaymentMethod"}}}),
         request("ACTION_FILE_METADATA_SEARCH_CANDIDATES", "cand",
                 {{"METAOPTIONTYPE", QVariantList{"Title"}},
                  {"KEY_WORD", prefix},
                  {"LIMIT_COUNT", 8},
                  {"ISKEYWORDSEARCH", false}}),
         request("ACTION_FILE_LIST_MANAGER", "listBad",
                 {{"LIST_INFO", QVariantMap{{"Differences", "text"}}}})});

    const qint64 store = raw(qv::reg::convertActionErrorToTaskError(qv::reg::ActErr_DBCoreDataError));
    const struct {
        const char* session;
        qint64 code;
    } codes[] = {{"fav", 0},    {"unfav", 0}, {"inv", 0},  {"add", 0},        {"addUnderContent", store},
                 {"vendor", 0}, {"init", 0},  {"cand", 0}, {"listBad", store}};
    for (const auto& k : codes)
        EXPECT_EQ(replyOf(*peer, k.session).value("ERROR_CODE").toLongLong(), k.code) << k.session;

    // Each reply lists the saved change of its content.
    EXPECT_EQ(replyOf(*peer, "fav").value("FILES").toList().size(), 2);

    // The store as sqlite3 reads it.
    std::set<QString> favourites;
    for (const auto& x : contents)
        if (x.favorite) favourites.insert(rowOf(x.objectId));
    favourites.insert(rowOf(a));
    favourites.erase(rowOf(b));
    const QStringList stored = sql("SELECT Z_PK FROM Content WHERE isFavorite = 1");
    EXPECT_EQ(std::set<QString>(stored.begin(), stored.end()), favourites);
    EXPECT_EQ(sql("SELECT isFavorite FROM Content WHERE Z_PK = " + rowOf(b)), QStringList{"0"});
    EXPECT_EQ(sql("SELECT reserveInteger0 || ':' || reserveInteger1 FROM Content WHERE Z_PK = " + rowOf(c)),
              QStringList{"1:0"});
    // A favourite is no modification; an invoice is.
    const QStringList modifiedAfter =
        sql("SELECT Z_PK || ':' || ifnull(modifiedDate, '') FROM Content ORDER BY Z_PK");
    ASSERT_EQ(modifiedAfter.size(), modifiedBefore.size());
    for (qsizetype i = 0; i < modifiedAfter.size(); ++i)
        if (!modifiedAfter[i].startsWith(rowOf(c) + ':')) EXPECT_EQ(modifiedAfter[i], modifiedBefore[i]);
    EXPECT_EQ(sql("SELECT value FROM PaymentMethod WHERE value IN ('Voucher', 'Stray')"),
              QStringList{"Voucher"});

    // The listing and the candidates hold what the store holds.
    const QVariantList listed =
        replyOf(*peer, "init").value("METAINFOS").toMap().value("PaymentMethod").toList();
    EXPECT_EQ(qint64(listed.size()), sql("SELECT count(*) FROM PaymentMethod").value(0).toLongLong());
    QStringList candidates;
    for (const QVariant& o : replyOf(*peer, "cand").value("METAINFOS").toMap().value("Title").toList())
        candidates << o.toMap().value("value").toString();
    candidates.sort();
    QStringList titles =
        sql("SELECT DISTINCT title FROM Content WHERE isInTrash = 0 AND docCollection IS NULL AND "
            "substr(title, 1, 2) = '" +
            prefix + "' LIMIT 8");
    titles.sort();
    EXPECT_EQ(candidates, titles);
    EXPECT_FALSE(candidates.isEmpty());
    EXPECT_EQ(sql("SELECT value FROM Vendor WHERE value = 'Vouchers Ltd'"), QStringList{"Vouchers Ltd"});

    // Removing the new option by the id its reply gave.
    QString voucher;
    for (const QVariant& o : listed)
        if (o.toMap().value("value") == "Voucher") voucher = o.toMap().value("code").toString();
    ASSERT_FALSE(voucher.isEmpty());
    peer.reset();
    auto second = home({request("ACTION_FILE_METADATA_DELETE", "del",
                                {{"METAIDS", QVariantMap{{"PaymentMethod", QVariantList{voucher}}}}}),
                        request("ACTION_FILE_LIST_MANAGER", "listNone", {{"LIST_INFO", QVariantMap()}})});
    EXPECT_EQ(replyOf(*second, "del").value("ERROR_CODE"), 0);
    EXPECT_EQ(replyOf(*second, "listNone").value("ERROR_CODE"), 0);
    EXPECT_TRUE(sql("SELECT value FROM PaymentMethod WHERE value = 'Voucher'").isEmpty());
}

TEST_F(HomeRequests, FolderListsOrderAndOpenState) {
    auto peer = home({request("ACTION_FOLDER_INIT", "init")});
    const QVariantMap init = replyOf(*peer, "init");
    // Read once the engine answered: at its start it gives the home folder its top-level place.
    const QStringList top = sql("SELECT Z_PK FROM Folder WHERE parentFolder IS NULL AND isTopLevel = 1");
    EXPECT_EQ(init.value("ERROR_CODE"), 0);
    const QVariantList folders = init.value("FOLDERS").toList();
    ASSERT_EQ(qint64(folders.size()), qint64(top.size()));
    QStringList ids;
    for (const QVariant& f : folders)
        ids << f.toMap().value("objectId").toString();
    ASSERT_FALSE(ids.isEmpty());
    peer.reset();
    QStringList reversed = ids;
    std::reverse(reversed.begin(), reversed.end());
    auto second =
        home({request("ACTION_FOLDER_UNWRAP", "close", {{"OBJECTID", ids[0]}, {"UNWRAP_STATE", false}}),
              request("ACTION_FOLDER_ORDER", "order", {{"FOLDERIDS", QVariant(reversed)}}),
              request("ACTION_FOLDER_ORDER", "orderBad", {{"FOLDERIDS", QVariantList{contents[0].objectId}}}),
              request("ACTION_FOLDER_SEARCH", "sub", {{"OBJECTID", ids[0]}})});
    EXPECT_EQ(replyOf(*second, "close").value("ERROR_CODE"), 0);
    EXPECT_EQ(replyOf(*second, "order").value("ERROR_CODE"), 0);
    EXPECT_NE(replyOf(*second, "orderBad").value("ERROR_CODE").toLongLong(), 0);
    EXPECT_EQ(replyOf(*second, "sub").value("ERROR_CODE"), 0);
    EXPECT_EQ(qint64(replyOf(*second, "sub").value("FOLDERS").toList().size()),
              sql("SELECT count(*) FROM Folder WHERE parentFolder = " + rowOf(ids[0])).value(0).toLongLong());
    EXPECT_EQ(sql("SELECT isExpanded FROM Folder WHERE Z_PK = " + rowOf(ids[0])), QStringList{"0"});
    QStringList order;
    for (const QString& id : reversed)
        order << sql("SELECT sortIndex FROM Folder WHERE Z_PK = " + rowOf(id)).value(0);
    QStringList expected;
    for (qsizetype i = 0; i < reversed.size(); ++i)
        expected << QString::number(i);
    EXPECT_EQ(order, expected);
}

namespace {
// The object id of a store row of an entity, from any object id of the same store.
QString objectIdOf(const QString& sameStore, const QString& entity, const QString& row) {
    const QString base = sameStore.left(sameStore.indexOf('/', QStringLiteral("x-qvstore://").size()));
    return base + '/' + entity + "/p" + row;
}
} // namespace

TEST_F(HomeRequests, FolderAddAndRenameChangeTheTreeOnDiskAndInTheStoreTogether) {
    const QString anyId = contents.front().objectId;
    const QString root = sql("SELECT Z_PK FROM Folder WHERE parentFolder IS NULL").value(0);
    const QString rootPath = sql("SELECT indexPath FROM Folder WHERE Z_PK = " + root).value(0);
    const QString rootDir = QDir::cleanPath(QUrl(rootPath).toLocalFile());
    ASSERT_TRUE(QFileInfo(rootDir).isDir()) << rootDir.toStdString();
    auto add = [&](const QString& session, const QString& parentRow, const QString& name) {
        return request("ACTION_FOLDER_ADD", session,
                       {{"DST_FOLDER_ID", objectIdOf(anyId, "Folder", parentRow)},
                        {"FOLDER_NAME", name},
                        {"OPTION", 0}});
    };
    auto rowNamed = [&](const QString& name) {
        return sql("SELECT Z_PK FROM Folder WHERE name = '" + name + "'").value(0);
    };

    // Names that fit no folder are refused and nothing is made.
    const QStringList before =
        QDir(rootDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QString longName(256, 'n');
    const QString deep = QString(180 - rootDir.size(), 'd');
    QVariantList refusals;
    const QStringList badNames{"", ".", "..", "a/b", longName, deep};
    for (qsizetype i = 0; i < badNames.size(); ++i)
        refusals << add(QStringLiteral("bad%1").arg(i), root, badNames[i]);
    refusals << add("a", root, "A");
    auto first = home(refusals);
    for (qsizetype i = 0; i < badNames.size(); ++i)
        EXPECT_NE(replyOf(*first, QStringLiteral("bad%1").arg(i)).value("ERROR_CODE").toLongLong(), 0) << i;
    EXPECT_EQ(replyOf(*first, "a").value("ERROR_CODE"), 0);
    QStringList after = QDir(rootDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    after.removeAll("A");
    EXPECT_EQ(after, before);
    first.reset();

    // Three levels, one round each: each new folder is found by its row.
    auto second = home({add("b", rowNamed("A"), "B"), add("taken", root, "A"), add("a2", root, "A2")});
    EXPECT_EQ(replyOf(*second, "b").value("ERROR_CODE"), 0);
    EXPECT_EQ(replyOf(*second, "taken").value("ERROR_CODE").toLongLong(),
              raw(qv::reg::convertActionErrorToTaskError(qv::reg::ActErr_SameNameFolder)));
    second.reset();
    auto third = home({add("c", rowNamed("B"), "C"), add("x", rowNamed("A2"), "X")});
    EXPECT_EQ(replyOf(*third, "c").value("ERROR_CODE"), 0);
    EXPECT_EQ(replyOf(*third, "x").value("ERROR_CODE"), 0);
    third.reset();
    EXPECT_TRUE(QFileInfo(rootDir + "/A/B/C").isDir());
    EXPECT_EQ(sql("SELECT p.name FROM Folder f JOIN Folder p ON f.parentFolder = p.Z_PK WHERE f.name = 'C'"),
              QStringList{"B"});

    auto rename = [&](const QString& session, const QString& row, const QString& name) {
        return request("ACTION_FOLDER_RENAME", session,
                       {{"FOLDERID", objectIdOf(anyId, "Folder", row)}, {"FOLDER_NAME", name}});
    };
    const QString a = rowNamed("A"), c = rowNamed("C");
    auto fourth = home({rename("same", a, "A"), rename("alpha", a, "Alpha"), rename("case", a, "ALPHA"),
                        rename("badName", a, "x/y")});
    for (const char* s : {"same", "alpha", "case"})
        EXPECT_EQ(replyOf(*fourth, s).value("ERROR_CODE"), 0) << s;
    EXPECT_NE(replyOf(*fourth, "badName").value("ERROR_CODE").toLongLong(), 0);
    EXPECT_TRUE(QFileInfo(rootDir + "/ALPHA/B/C").isDir());
    EXPECT_FALSE(QFileInfo::exists(rootDir + "/A"));
    EXPECT_FALSE(QFileInfo::exists(rootDir + "/Alpha"));
    // Every location below follows, three levels down.
    EXPECT_EQ(sql("SELECT indexPath FROM Folder WHERE Z_PK = " + c),
              QStringList{QUrl::fromLocalFile(rootDir + "/ALPHA/B/C/").toString(QUrl::FullyEncoded)});
    EXPECT_EQ(sql("SELECT name FROM Folder WHERE Z_PK = " + a), QStringList{"ALPHA"});
    // "A/" is no prefix of "A2/": the sibling's tree keeps its place.
    EXPECT_EQ(sql("SELECT indexPath FROM Folder WHERE name = 'X'"),
              QStringList{QUrl::fromLocalFile(rootDir + "/A2/X/").toString(QUrl::FullyEncoded)});
    EXPECT_TRUE(QFileInfo(rootDir + "/A2/X").isDir());
}

namespace {

using qv::db::QVContentMO;
using qv::db::QVFolderMO;

// A library whose home folder holds small folder trees, made on disk and in the store before the
// engine starts. Folder rows are found by their path below the home folder.
class FolderTrees : public HomeRequests {
protected:
    QString rootDir;
    std::map<QString, QString> contentOf; // folder below the home folder -> a content id in it
    // Folders (below the home folder) to make, and how many contents of the library move into each.
    std::vector<std::pair<QString, int>> tree;
    QStringList trashedFolders; // folder records in the trash, with nothing on disk

    void prepare(qv::testing::LibraryFixture& f) override {
        std::vector<const qv::testing::LibraryContent*> free;
        for (const auto& c : f.contents())
            if (!c.inTrash) free.push_back(&c);
        f.stack().performAndWait([&](qv::db::TransactionContext& t) {
            auto roots = t.fetchObjects<QVFolderMO>(qv::db::FetchRequest::forClass<QVFolderMO>(
                qv::db::Predicate::isNull(QStringLiteral("parentFolder"))));
            ASSERT_FALSE(roots.empty());
            auto root = roots.front();
            rootDir = QDir::cleanPath(QUrl(root->indexPath().toString()).toLocalFile());
            std::map<QString, std::shared_ptr<QVFolderMO>> made{{QString(), root}};
            const auto folderAt = [&](const QString& rel, bool trashed) {
                const QString parentRel = rel.contains('/') ? rel.left(rel.lastIndexOf('/')) : QString();
                const QString path = rootDir + '/' + rel;
                if (!trashed) QDir().mkpath(path);
                auto folder = t.create<QVFolderMO>([&](QVFolderMO& m) {
                    m.setValue("name", rel.mid(rel.lastIndexOf('/') + 1));
                    m.setValue("indexPath", QUrl::fromLocalFile(path + '/').toString(QUrl::FullyEncoded));
                    m.setValue("folderId", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
                    m.setValue("folderType", 1);
                    m.setValue("isInTrash", trashed);
                    m.setObject("parentFolder", made.at(parentRel));
                });
                made[rel] = folder;
                return folder;
            };
            for (const auto& [rel, count] : tree) {
                auto folder = folderAt(rel, false);
                for (int i = 0; i < count && !free.empty(); ++i) {
                    const auto* c = free.back();
                    free.pop_back();
                    const auto found =
                        t.fetchObjects<QVContentMO>(qv::db::FetchRequest::forClass<QVContentMO>(
                            qv::db::Predicate::equal(QStringLiteral("contentId"), c->contentId)));
                    ASSERT_EQ(found.size(), 1u);
                    const QString to = rootDir + '/' + rel + '/' + QFileInfo(c->fullPath).fileName();
                    ASSERT_TRUE(QFile::rename(c->fullPath, to)) << to.toStdString();
                    found.front()->move(folder);
                    contentOf[rel] = c->contentId;
                }
            }
            for (const QString& rel : trashedFolders)
                folderAt(rel, true);
        });
    }
    QString folderRow(const QString& rel) const {
        const QString url = QUrl::fromLocalFile(rootDir + '/' + rel + '/').toString(QUrl::FullyEncoded);
        return sql("SELECT Z_PK FROM Folder WHERE isInTrash = 0 AND indexPath = '" + url + "'").value(0);
    }
    QString folderId(const QString& rel) const {
        return objectIdOf(contents.front().objectId, "Folder", folderRow(rel));
    }
    // The folder a content is in, below the home folder, and its file there.
    QString placeOf(const QString& contentId) const {
        const QString url = sql("SELECT f.indexPath || c.fileName FROM Content c JOIN Folder f ON "
                                "c.contentFolder = f.Z_PK WHERE c.contentId = '" +
                                contentId + "'")
                                .value(0);
        return QUrl(url).toLocalFile().mid(rootDir.size() + 1);
    }
    static void write(const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(path.toUtf8());
    }
    static QVariantMap move(const QString& session, const QStringList& ids, const QString& to) {
        QVariantList options;
        for (qsizetype i = 0; i < ids.size(); ++i)
            options << 0;
        return request("ACTION_FOLDER_MOVE", session,
                       {{"FOLDERIDS", QVariant(ids)},
                        {"DST_FOLDER_ID", to},
                        {"REPLACE_OPTION", options},
                        {"PROCESSSESSIONID", session + "-p"}});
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
    static qint64 code(qv::reg::ActionErr e) { return raw(qv::reg::convertActionErrorToTaskError(e)); }
};

class FolderMoves : public FolderTrees {
protected:
    void SetUp() override {
        tree = {{"Projects", 0},
                {"Projects/Reports", 2},
                {"Projects/Reports/Deep", 0},
                {"Projects/Keep", 0},
                {"Projects/Keep/Inner", 0},
                {"Archive", 0},
                {"Archive/Reports", 0},
                {"Box", 0},
                {"A", 0},
                {"Bin", 0},
                {"Old", 0},
                {"Old/Reports", 0}};
        trashedFolders = {"Bin/Reports"};
        FolderTrees::SetUp();
    }
};

} // namespace

TEST_F(FolderMoves, MoveMergesNamesFreshlyAndRefusesLoops) {
    write(rootDir + "/Projects/Reports/Deep/deep.txt");
    write(rootDir + "/Archive/Reports/notes.txt");
    write(rootDir + "/Box/A");
    write(rootDir + "/Old/Reports/old.txt");
    const QStringList moved = sql("SELECT contentId FROM Content c JOIN Folder f ON c.contentFolder = f.Z_PK "
                                  "WHERE f.name = 'Reports'");
    ASSERT_EQ(moved.size(), 2);
    const QString deepRow = folderRow("Projects/Reports/Deep");
    const QString oldReportsRow = folderRow("Old/Reports");
    auto peer = home({move("merge", {folderId("Projects/Reports")}, folderId("Archive")),
                      move("intoSelf", {folderId("Projects")}, folderId("Projects")),
                      move("intoChild", {folderId("Projects")}, folderId("Projects/Keep/Inner")),
                      move("beside", {folderId("A")}, folderId("Box")),
                      move("trashedTwin", {folderId("Old/Reports")}, folderId("Bin")),
                      move("ownParent", {folderId("Archive")},
                           objectIdOf(contents.front().objectId, "Folder",
                                      sql("SELECT Z_PK FROM Folder WHERE "
                                          "parentFolder IS NULL")
                                          .value(0)))});
    EXPECT_EQ(replyOf(*peer, "merge").value("ERROR_CODE"), 0);
    // Two registered files and the registered sub-folder: three items, reported 0..3 of 3.
    EXPECT_EQ(progressOf(*peer, "merge"), (QList<std::pair<qint64, qint64>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    for (const char* s : {"intoSelf", "intoChild"})
        EXPECT_EQ(replyOf(*peer, s).value("ERROR_CODE").toLongLong(), code(qv::reg::ActErr_InvalidDesFolder))
            << s;
    for (const char* s : {"beside", "trashedTwin", "ownParent"})
        EXPECT_EQ(replyOf(*peer, s).value("ERROR_CODE"), 0) << s;
    peer.reset();

    // The merge: the source is gone on disk and in the store, its items live in the folder that was
    // there, the registered files under names free there, the disk and the store agreeing.
    EXPECT_FALSE(QFileInfo::exists(rootDir + "/Projects/Reports"));
    EXPECT_TRUE(folderRow("Projects/Reports").isEmpty());
    EXPECT_TRUE(QFileInfo::exists(rootDir + "/Archive/Reports/notes.txt"));
    EXPECT_TRUE(QFileInfo::exists(rootDir + "/Archive/Reports/Deep/deep.txt"));
    EXPECT_EQ(folderRow("Archive/Reports/Deep"), deepRow);
    for (const QString& id : moved) {
        const QString place = placeOf(id);
        EXPECT_TRUE(place.startsWith("Archive/Reports/")) << place.toStdString();
        EXPECT_TRUE(QFileInfo(rootDir + '/' + place).isFile()) << place.toStdString();
    }
    EXPECT_EQ(QDir(rootDir + "/Archive/Reports").entryList(QDir::Files).size(), 3);
    // Refusals change nothing.
    EXPECT_TRUE(QFileInfo(rootDir + "/Projects").isDir());
    EXPECT_FALSE(folderRow("Projects").isEmpty());
    // A file "A" is there: the folder becomes "A_001", on disk and in the store.
    EXPECT_TRUE(QFileInfo(rootDir + "/Box/A").isFile());
    EXPECT_TRUE(QFileInfo(rootDir + "/Box/A_001").isDir());
    EXPECT_FALSE(QFileInfo::exists(rootDir + "/A"));
    EXPECT_EQ(sql("SELECT name FROM Folder WHERE Z_PK = " + folderRow("Box/A_001")), QStringList{"A_001"});
    // A folder of the name in the trash is never merged into: the moved one stands beside it.
    EXPECT_EQ(folderRow("Bin/Reports"), oldReportsRow);
    EXPECT_EQ(
        sql("SELECT count(*) FROM Folder WHERE parentFolder = " + folderRow("Bin") + " AND name = 'Reports'"),
        QStringList{"2"});
    EXPECT_TRUE(QFileInfo::exists(rootDir + "/Bin/Reports/old.txt"));
    // Into its own parent: nothing moves.
    EXPECT_TRUE(QFileInfo(rootDir + "/Archive/Reports").isDir());
}

namespace {

class FolderCancel : public FolderTrees {
protected:
    void SetUp() override {
        tree = {{"Five", 0},    {"Five/F1", 0}, {"Five/F2", 0}, {"Five/F3", 0},
                {"Five/F4", 0}, {"Five/F5", 0}, {"Dest", 0},    {"Dest/F3", 0}};
        FolderTrees::SetUp();
    }
};

} // namespace

TEST_F(FolderCancel, CancelDuringTheThirdFolderLeavesNoCopiesAndKeepsTheFirstTwoMoved) {
    // The third folder merges file by file into the one of its name at the destination: the
    // home application cancels at its first progress report, while the copies run.
    constexpr int kFiles = 200;
    for (int i = 0; i < kFiles; ++i)
        write(rootDir + QStringLiteral("/Five/F3/page%1.txt").arg(i));
    for (const char* f : {"F1", "F2", "F4", "F5"})
        write(rootDir + "/Five/" + f + "/one.txt");
    write(rootDir + "/Dest/F3/keep.txt");
    QStringList ids;
    for (const char* f : {"F1", "F2", "F3", "F4", "F5"})
        ids << folderId(QStringLiteral("Five/") + f);
    const QVariantMap cancel{
        {"ACTION", "ACTION_CONFIRM_CANCEL"}, {"SESSIONID", "five"}, {"CONFIRM_CANCEL", true}};
    BusPeer peer(
        "QuvindraDazuMain",
        {"--name", QVXPC_PROCESS_DAZU, "--send-file",
         QString(QVXPC_PROCESS_DBREGISTE) + ':' + messagesFile({move("five", ids, folderId("Dest"))}), "--on",
         QStringLiteral("ACTION_FOLDER_MOVE_RE[TOTAL_COUNT=%1] sendfile %2 %3")
             .arg(kFiles)
             .arg(QVXPC_PROCESS_DBREGISTE, messagesFile({cancel}))},
        QString());
    ASSERT_TRUE(peer.ready());
    // The folder family's undo executors finish their items: the task ends with its own reply,
    // after the undo of the third folder's copies.
    EXPECT_EQ(replyOf(peer, "five").value("ERROR_CODE"), 0);
    EXPECT_TRUE(withAction(peer.records(), "ACTION_CONFIRM_CANCEL_FINISH").isEmpty());
    // Every cancel after the first (one per progress report) was ignored. Each folder is wholly
    // in one place, on disk and in the store: the first two moved; the third either cut off with
    // none of its copies left, or (on a machine so slow that the cancel came after its last copy)
    // moved whole, and then the cancel stopped a later one or, later still, came after the last.
    // Whatever it stopped, no folder after it moved.
    const auto movedWhole = [&](const char* f, int files) {
        const bool there =
            QFileInfo(rootDir + "/Dest/" + f).isDir() && !folderRow(QStringLiteral("Dest/") + f).isEmpty();
        if (there)
            EXPECT_FALSE(QFileInfo::exists(rootDir + "/Five/" + f)) << f;
        else
            EXPECT_EQ(QDir(rootDir + "/Five/" + f).entryList(QDir::Files).size(), files) << f;
        EXPECT_EQ(folderRow(QStringLiteral("Five/") + f).isEmpty(), there) << f;
        return there;
    };
    EXPECT_TRUE(movedWhole("F1", 1));
    EXPECT_TRUE(movedWhole("F2", 1));
    const QStringList inDestF3 = QDir(rootDir + "/Dest/F3").entryList(QDir::Files);
    const bool thirdCut = inDestF3 == QStringList{"keep.txt"};
    if (thirdCut) {
        EXPECT_EQ(QDir(rootDir + "/Five/F3").entryList(QDir::Files).size(), kFiles);
        EXPECT_FALSE(folderRow("Five/F3").isEmpty());
    } else {
        EXPECT_EQ(inDestF3.size(), kFiles + 1);
        EXPECT_FALSE(QFileInfo::exists(rootDir + "/Five/F3"));
    }
    const bool fourthMoved = movedWhole("F4", 1);
    const bool fifthMoved = movedWhole("F5", 1);
    if (thirdCut) EXPECT_FALSE(fourthMoved);
    if (!fourthMoved) EXPECT_FALSE(fifthMoved);
}

namespace {

class FolderRemoval : public FolderTrees {
protected:
    void SetUp() override {
        tree = {{"Gone", 2}, {"Gone/Sub", 1}, {"Stuck", 3}};
        FolderTrees::SetUp();
    }
    QStringList idsIn(const QString& rel) const {
        return sql("SELECT c.contentId FROM Content c WHERE c.contentFolder = " + folderRow(rel));
    }
    QString trashed(const QString& contentId) const {
        return sql("SELECT isInTrash FROM Content WHERE contentId = '" + contentId + "'").value(0);
    }
    QString trashFolderOf(const QString& contentId) const {
        return rootDir + "/.Trash/" + contentId.left(2) + '/' + contentId;
    }
};

// The immutable flag of a file for the length of a test.
struct Immutable {
    QString path;
    explicit Immutable(QString p) : path(std::move(p)) { EXPECT_EQ(run("chattr", {"+i", path}), 0); }
    ~Immutable() { run("chattr", {"-i", path}); }
};

} // namespace

TEST_F(FolderRemoval, RemovalTrashesEveryDocumentAndStopsAtALockedFile) {
    QStringList gone = idsIn("Gone") + idsIn("Gone/Sub");
    ASSERT_EQ(gone.size(), 3);
    QMap<QString, QString> fileOf;
    for (const QString& id : gone + idsIn("Stuck"))
        fileOf[id] = rootDir + '/' + placeOf(id);
    const QStringList stuck = idsIn("Stuck");
    ASSERT_EQ(stuck.size(), 3);
    const Immutable lock(fileOf[stuck[1]]);
    const QString root = sql("SELECT Z_PK FROM Folder WHERE parentFolder IS NULL").value(0);
    const QString trashedBefore = sql("SELECT count(*) FROM Content WHERE isInTrash = 1").value(0);
    // The file-name proposer's folders of learned naming rules.
    QMap<QString, QString> rulesOf;
    for (const char* rel : {"Gone", "Gone/Sub", "Stuck"}) {
        const QString id = sql("SELECT folderId FROM Folder WHERE Z_PK = " + folderRow(rel)).value(0);
        ASSERT_FALSE(id.isEmpty()) << rel;
        rulesOf[rel] = user.suite + "/Personalize/RuleData/" + id;
        ASSERT_TRUE(QDir().mkpath(rulesOf[rel]));
        write(rulesOf[rel] + "/state.dat");
    }
    const auto remove = [](const QString& session, const QString& id) {
        return request("ACTION_FOLDER_REMOVE", session,
                       {{"FOLDERIDS", QVariantList{id}},
                        {"ISDELSYNCDATA", false},
                        {"PROCESSSESSIONID", session + "-p"}});
    };
    auto peer = home({remove("root", objectIdOf(contents.front().objectId, "Folder", root)),
                      remove("gone", folderId("Gone")), remove("stuck", folderId("Stuck"))});
    EXPECT_NE(replyOf(*peer, "root").value("ERROR_CODE").toLongLong(), 0);
    EXPECT_EQ(replyOf(*peer, "gone").value("ERROR_CODE"), 0);
    EXPECT_EQ(progressOf(*peer, "gone").value(0), (std::pair<qint64, qint64>{0, 3}));
    EXPECT_EQ(progressOf(*peer, "gone").value(3), (std::pair<qint64, qint64>{3, 3}));
    // A locked file is a local access error to the home application.
    EXPECT_EQ(replyOf(*peer, "stuck").value("ERROR_CODE").toLongLong(),
              code(qv::reg::ActErr_AccessError_LocalFile));
    peer.reset();

    // Every document of the tree in the trash with its files, the folders gone from both sides.
    for (const QString& id : gone) {
        EXPECT_EQ(trashed(id), "1") << id.toStdString();
        EXPECT_FALSE(QFileInfo::exists(fileOf[id])) << id.toStdString();
        EXPECT_TRUE(QFileInfo::exists(trashFolderOf(id) + '/' + QFileInfo(fileOf[id]).fileName()));
    }
    EXPECT_FALSE(QFileInfo::exists(rootDir + "/Gone"));
    EXPECT_EQ(sql("SELECT count(*) FROM Folder WHERE name IN ('Gone', 'Sub')"), QStringList{"0"});
    // The removed folders' rules went with them; the folder that stayed keeps its own.
    EXPECT_FALSE(QFileInfo::exists(rulesOf["Gone"]));
    EXPECT_FALSE(QFileInfo::exists(rulesOf["Gone/Sub"]));
    EXPECT_TRUE(QFileInfo::exists(rulesOf["Stuck"] + "/state.dat"));
    // The locked document stays whole; each other one is either trashed whole or untouched, and
    // the folder stays.
    EXPECT_EQ(trashed(stuck[1]), "0");
    EXPECT_TRUE(QFileInfo::exists(fileOf[stuck[1]]));
    EXPECT_FALSE(QFileInfo::exists(trashFolderOf(stuck[1])));
    for (const QString& id : {stuck[0], stuck[2]}) {
        const bool inTrash = trashed(id) == "1";
        EXPECT_EQ(QFileInfo::exists(fileOf[id]), !inTrash) << id.toStdString();
        EXPECT_EQ(QFileInfo::exists(trashFolderOf(id)), inTrash) << id.toStdString();
    }
    EXPECT_TRUE(QFileInfo(rootDir + "/Stuck").isDir());
    EXPECT_FALSE(folderRow("Stuck").isEmpty());
    // The root's own documents were never touched.
    EXPECT_EQ(sql("SELECT count(*) FROM Content WHERE isInTrash = 1").value(0).toLongLong(),
              trashedBefore.toLongLong() + 3 +
                  sql("SELECT count(*) FROM Content WHERE isInTrash = 1 AND "
                      "contentFolder = " +
                      folderRow("Stuck"))
                      .value(0)
                      .toLongLong());
}

namespace {

// The search assistant's database as an engine before its word index left it: two tables of texts,
// no schema version. The engine migrates it when it starts; `foreignWordTable` puts a table of the
// word index's name in its way, so that the migration fails.
class AssistantMigration : public HomeRequests {
protected:
    QString assistant = user.suite + "/Assistant/QVAssistant.sqlite";
    bool foreignWordTable = false;
    // The schema version the database says it has.
    int version = 0;
    std::unique_ptr<BusPeer> listener;

    void prepare(qv::testing::LibraryFixture&) override {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(assistant).path()));
        QString sqlText =
            "CREATE TABLE LearningText(contentId TEXT PRIMARY KEY, text TEXT NOT NULL, languageCode INTEGER "
            "NOT NULL);"
            "CREATE TABLE MetaInfoText(contentId TEXT PRIMARY KEY, text TEXT NOT NULL, languageCode INTEGER "
            "NOT NULL);"
            "INSERT INTO LearningText VALUES('c1', 'Harbour warehouse inventory, harbour office', 10);"
            "INSERT INTO LearningText VALUES('c2', 'HARBOUR master''s log', 10);"
            "INSERT INTO LearningText VALUES('c3', 'Hartley road 12', 10);"
            "INSERT INTO MetaInfoText VALUES('c4', 'Harvest festival|Ha', 10);";
        if (foreignWordTable) sqlText += "CREATE TABLE Word(anything);";
        sqlText += QStringLiteral("PRAGMA user_version = %1;").arg(version);
        ASSERT_EQ(run("sqlite3", {assistant, sqlText}), 0);
        // The home application is there before the engine starts.
        listener = qv::reg::testing::homeListener();
        ASSERT_TRUE(listener->ready());
    }
    static QVariantMap keywordRequest(const QString& session, const QString& keyword) {
        return request("ACTION_FILE_METADATA_SEARCH_CANDIDATES", session,
                       {{"METAOPTIONTYPE", QVariantList{"Title"}},
                        {"KEY_WORD", keyword},
                        {"LIMIT_COUNT", 8},
                        {"ISKEYWORDSEARCH", true}});
    }
    static QVariant candidatesOf(BusPeer& peer, const QString& session) {
        return replyOf(peer, session).value("METAINFOS").toMap().value("KeywordCandicate");
    }
    // The migration notices the engine left, as plistutil reads them.
    QList<QVariantMap> notices() const {
        QList<QVariantMap> out;
        const QString folder = user.suite + "/Notice/";
        for (const QString& name : QDir(folder).entryList({"Notice_*.plist"}, QDir::Files, QDir::Name)) {
            QByteArray xml;
            EXPECT_EQ(run("plistutil", {"-i", folder + name, "-f", "xml"}, &xml), 0);
            const QVariantMap notice = qv::plist::fromPlistData(xml).toMap();
            if (notice.contains("AssistantDB_Migration_Error"))
                out << notice.value("AssistantDB_Migration_Error").toMap();
        }
        return out;
    }
};

// A newer engine's database that lacks the word index gets it and keeps its version.
class AssistantNewerWithoutWords : public AssistantMigration {
protected:
    void SetUp() override {
        version = 3;
        AssistantMigration::SetUp();
    }
};

class AssistantMigrationBlocked : public AssistantMigration {
protected:
    void SetUp() override {
        foreignWordTable = true;
        AssistantMigration::SetUp();
    }
};

} // namespace

// The words of the texts learned before the migration complete a keyword being typed: the word of
// most contents first, letter case aside, the keyword itself left out.
TEST_F(AssistantMigration, KeywordCandidatesComeFromTheTextsLearnedBeforeTheMigration) {
    EXPECT_EQ(sqlRows(assistant, "PRAGMA user_version"), QStringList{"1"});
    EXPECT_EQ(sqlRows(assistant, "SELECT count(DISTINCT contentId) FROM Word WHERE key = 'harbour'"),
              QStringList{"2"});
    auto peer =
        home({keywordRequest("har", "har"), keywordRequest("wa", "WA"), keywordRequest("same", "harbour"),
              keywordRequest("none", "zz"), keywordRequest("empty", "")});
    EXPECT_EQ(candidatesOf(*peer, "har").toStringList(), (QStringList{"Harbour", "Hartley", "Harvest"}));
    EXPECT_EQ(candidatesOf(*peer, "wa").toStringList(), QStringList{"warehouse"});
    EXPECT_EQ(candidatesOf(*peer, "same").toStringList(), QStringList());
    EXPECT_TRUE(candidatesOf(*peer, "same").isValid());
    EXPECT_EQ(candidatesOf(*peer, "none").toStringList(), QStringList());
    // No keyword: the reply's metadata stays as it was.
    EXPECT_FALSE(candidatesOf(*peer, "empty").isValid());
    for (const char* s : {"har", "wa", "same", "none", "empty"})
        EXPECT_EQ(replyOf(*peer, s).value("ERROR_CODE"), 0) << s;
    EXPECT_TRUE(notices().isEmpty());
    EXPECT_TRUE(withAction(listener->records(), "ACTION_DAZU_ASSISTANTDB_MIGRATION_ERROR").isEmpty());
}

// A migration that fails leaves the texts as they were, a notice naming the failure's log, and the
// home application told; the engine still serves, without keyword candidates.
TEST_F(AssistantMigrationBlocked, AFailedMigrationIsNoticedAndTheEngineServesOn) {
    ASSERT_TRUE(waitUntil(
        [&] { return !withAction(listener->records(), "ACTION_DAZU_ASSISTANTDB_MIGRATION_ERROR").isEmpty(); },
        120000));
    EXPECT_EQ(sqlRows(assistant, "PRAGMA user_version"), QStringList{"0"});
    EXPECT_EQ(sqlRows(assistant, "SELECT count(*) FROM LearningText"), QStringList{"3"});
    const QList<QVariantMap> written = notices();
    ASSERT_EQ(written.size(), 1);
    const QVariantMap& notice = written[0];
    EXPECT_EQ(notice.value("ErrorType").toLongLong(), 3); // a database error
    const QString log = notice.value("logPath").toString();
    EXPECT_EQ(QFileInfo(log).path(), user.suite + "/OcrError");
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(logFile.readAll().contains("already exists"));
    auto peer = home({keywordRequest("har", "har")});
    EXPECT_EQ(replyOf(*peer, "har").value("ERROR_CODE"), 0);
    EXPECT_EQ(candidatesOf(*peer, "har").toStringList(), QStringList());
}

TEST_F(AssistantNewerWithoutWords, ANewerDatabaseGetsTheWordIndexAndKeepsItsVersion) {
    EXPECT_EQ(sqlRows(assistant, "PRAGMA user_version"), QStringList{"3"});
    auto peer = home({keywordRequest("har", "har")});
    EXPECT_EQ(candidatesOf(*peer, "har").toStringList(), (QStringList{"Harbour", "Hartley", "Harvest"}));
    EXPECT_TRUE(notices().isEmpty());
}
