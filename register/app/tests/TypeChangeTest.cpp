// The real QvhRegister changing the document type of contents of a small real library for the home
// application (a scripted bus peer sending the type-change requests): the new contents read from
// the store file (sqlite3) and the disk (qpdf, cmp), the old ones kept or gone as the batch ends.
#include "EngineProcess.h"

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/LibraryFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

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

class TypeChange : public ::testing::Test {
protected:
    UserHome user;
    std::vector<qv::testing::LibraryContent> contents;
    QString library, work;
    std::unique_ptr<Engine> engine;

    void SetUp() override {
        QString error;
        auto fixture = qv::testing::LibraryFixture::make(user.suite, &error);
        ASSERT_TRUE(fixture) << error.toStdString();
        contents = fixture->contents();
        library = fixture->libraryFolder();
        work = QString::fromStdString(qv::testing::makeTempDir("typechange-results"));
        fixture.reset(); // the engine is the store's one writer
        engine = std::make_unique<Engine>(user);
        ASSERT_TRUE(engine->serving());
    }
    const qv::testing::LibraryContent& byTitle(const QString& title) const {
        for (const auto& c : contents)
            if (c.title == title) return c;
        ADD_FAILURE() << "no fixture content " << title.toStdString();
        return contents.front();
    }
    QString textResult(const QString& text) const {
        static int n = 0;
        const QString path = work + QString("/text-%1.txt").arg(++n);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    }
    static QVariantMap change(const QString& session, const QString& contentID, int type,
                              qint64 resultType = 0, const QString& textFile = {}) {
        QVariantMap m{{"ACTION", "TYPE_CHANGE"}, {"SESSIONID", session},
                      {"ContentID", contentID},  {"ContentType", type},
                      {"ScanFormat", 1},         {"OcrLanguage", 1},
                      {"HasRawFile", false},     {"OCRResultType", resultType}};
        if (!textFile.isEmpty()) m.insert("OCRResultTextFile", textFile);
        return m;
    }
    static QVariantMap endMarker(const QString& session, int count) {
        return {{"ACTION", "TYPE_CHANGE"},
                {"SESSIONID", session},
                {"LastContent", true},
                {"ContentCount", count}};
    }
    std::unique_ptr<BusPeer> home(const QVariantList& messages, const QStringList& rules = {}) {
        return homeApplication(messages, rules);
    }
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
    QString storePath() const { return user.store; }
    QStringList sql(const QString& statement) const { return sqlRows(user.store, statement); }
    QString entOf(const QString& contentID) const {
        return sql("SELECT Z_ENT FROM Content WHERE contentId = '" + contentID + "'").value(0);
    }
    // The main records of a title, oldest first:
    // "contentId|Z_ENT|fileName|processStatus|ocrLanguage|invoice".
    QStringList recordsTitled(const QString& title) const {
        return sql(
            "SELECT contentId || '|' || Z_ENT || '|' || ifnull(fileName, '') || '|' || processStatus || "
            "'|' || ifnull(ocrLanguage, '') || '|' || reserveInteger0 FROM Content WHERE title = '" +
            title + "' AND docCollection IS NULL ORDER BY Z_PK");
    }
    // The content table as a change leaves it or not (the recognition state aside: the engine takes
    // up at its start the recognition the fixture left under way).
    QStringList contentRows() const {
        return sql(
            "SELECT Z_PK, Z_ENT, contentId, fileName, title, reserveInteger0, ifnull(contentFolder, '') "
            "FROM Content ORDER BY Z_PK");
    }
};

} // namespace

TEST_F(TypeChange, EachContentBecomesItsNewKindAndTheOldGoesWhenTheBatchEnds) {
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
        const char* language;
    };
    const Row rows[] = {
        {"Lease renewal", 3, 1, receiptEnt, "1", "1"},
        {"Minutes of the spring meeting", 3, 2, receiptEnt, "0", "1"},
        {"Stationery shop", 2, 0, cardEnt, "0", "1"},
        {"Card of a supplier", 1, 0, documentEnt, "0", "1"},
        {"Garden in March", 1, 0, documentEnt, "0", "1"},
        {"Bakery", 4, -1, photoEnt, "0", "9999"},
    };
    QVariantList messages;
    for (const Row& r : rows)
        messages << change("batch", byTitle(r.title).contentId, r.type, r.resultType,
                           r.type == 1 ? textResult("Recognised text") : QString());
    messages << endMarker("batch", int(std::size(rows)));
    auto peer = home(messages);
    const QVariantList finished = waitFor(*peer, "TYPE_CHANGE_FINISHED");
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(withAction(peer->records(), "ACTION_SCAN_FILE_ADD").size(), qsizetype(std::size(rows)));
    EXPECT_TRUE(withAction(peer->records(), "TYPE_CHANGE_REGISTER_ERROR").isEmpty());
    const QVariantList results = finished[0].toMap().value("Results").toList();
    ASSERT_EQ(results.size(), qsizetype(std::size(rows)));

    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        const auto& old = byTitle(r.title);
        SCOPED_TRACE(r.title);
        EXPECT_EQ(results[qsizetype(i)].toMap().value("NewContents").toList().size(), 1);
        EXPECT_TRUE(results[qsizetype(i)].toMap().contains("OldContent"));
        const QStringList now = recordsTitled(r.title);
        ASSERT_EQ(now.size(), 1) << now.join(' ').toStdString();
        const QStringList f = now[0].split('|');
        EXPECT_NE(f[0], old.contentId);
        EXPECT_EQ(f[1], r.ent);
        EXPECT_EQ(f[4], r.language);
        EXPECT_EQ(f[5], r.invoice);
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
    EXPECT_TRUE(QDir(library).entryList({".qvstage-*"}, QDir::Hidden | QDir::Dirs).isEmpty());
}

TEST_F(TypeChange, TheOldContentStaysUntilTheEndMarkerComes) {
    const auto& old = byTitle("Lease renewal");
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

    const QString staged = messagesFile({endMarker("later", 1)});
    ASSERT_TRUE(QFile::rename(staged, marker));
    ASSERT_EQ(waitFor(*peer, "TYPE_CHANGE_FINISHED").size(), 1);
    EXPECT_EQ(recordsTitled(old.title).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(old.fullPath));
}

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
        auto peer = home(
            {change("cancel", a, 3), change("cancel", b, 2), change("cancel", c, 1)},
            {QStringLiteral("ACTION_SCAN_FILE_ADD sendfile %1 %2").arg(QVXPC_PROCESS_DBREGISTE, cancel)});
        ASSERT_GE(waitFor(*peer, "ACTION_SCAN_FILE_ADD").size(), 1);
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
        auto peer = home({change("error", a, 3), change("error", "0A0B0C0D-0000-4000-8000-000000000000", 2),
                          endMarker("error", 2)},
                         {QStringLiteral("TYPE_CHANGE_REGISTER_ERROR sendfile %1 %2")
                              .arg(QVXPC_PROCESS_DBREGISTE, answer)});
        const QVariantList errors = waitFor(*peer, "TYPE_CHANGE_REGISTER_ERROR");
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors[0].toMap().value("SESSIONID"), "error");
        EXPECT_NE(errors[0].toMap().value("ERROR_CODE").toLongLong(), 0);
        ASSERT_EQ(waitFor(*peer, "TYPE_CHANGE_REGISTER_ERROR_FINISHED").size(), 1);
        EXPECT_TRUE(withAction(peer->records(), "TYPE_CHANGE_FINISHED").isEmpty());
    }
    EXPECT_EQ(contentRows(), storeBefore);
    EXPECT_EQ(disk(), diskBefore);
}
