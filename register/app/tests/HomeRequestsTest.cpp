// The real QvhRegister over a small real library, the home application played by a scripted bus
// peer: label requests and content searches, each outcome compared with what sqlite3 reads from
// the same store.
#include "EngineProcess.h"

#include "QVDBManager/ContentQuery.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/StackSearches.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/LibraryFixture.h"

#include "TaskVocabulary.h"

#include <gtest/gtest.h>

#include <set>

using namespace qv::xpc;
using qv::reg::testing::Engine;
using qv::reg::testing::messagesFile;
using qv::reg::testing::run;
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
        workLabel = labelID(*fixture, "Work");
        homeLabel = labelID(*fixture, "Home");
        fixture.reset(); // the engine is the store's one writer
        engine = std::make_unique<Engine>(user);
        ASSERT_TRUE(engine->serving());
    }
    static QString labelID(qv::testing::LibraryFixture& f, const char* name) {
        return f.stack().performAndWait([&](qv::db::TransactionContext& t) {
            const auto found =
                t.fetchObjects<qv::db::QVLabelMO>(qv::db::FetchRequest::forClass<qv::db::QVLabelMO>(
                    qv::db::Predicate::equal(QStringLiteral("name"), QString::fromLatin1(name))));
            return found.empty() ? QString() : found.front()->stringObjectID();
        });
    }
    // The home application sending `messages` in order; it stays to record what comes back.
    std::unique_ptr<BusPeer> home(const QVariantList& messages) {
        auto peer = std::make_unique<BusPeer>(
            "QuvindraDazuMain",
            QStringList{"--name", QVXPC_PROCESS_DAZU, "--send-file",
                        QString(QVXPC_PROCESS_DBREGISTE) + ':' + messagesFile(messages)},
            QString());
        EXPECT_TRUE(peer->ready());
        return peer;
    }
    // The reply of the session, once it is in.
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
            30000);
        return out;
    }
    QString storePath() const { return user.suite + "/Managed/QuvindraDazu.sqlite"; }
    QStringList sql(const QString& statement) const {
        QByteArray out;
        EXPECT_EQ(run("sqlite3", {storePath(), statement}, &out), 0) << statement.toStdString();
        QStringList lines = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
        return lines;
    }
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
                // The store's row number: the object id ends in "/p<row>".
                const QString objectId = c.toMap().value("objectId").toString();
                ids << objectId.mid(objectId.lastIndexOf("/p") + 2);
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
