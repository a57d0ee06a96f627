// The search assistant's text index, through the controller as the engine uses it: a database that
// an older engine (or a tool) wrote gets its index when it opens, searches answer what reading every
// text answers, and each write keeps the index with the texts.

#include "AIController.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <thread>
#include <vector>

using qv::reg::AIController;

namespace {

// Texts of several scripts and cases; ids are "t<n>".
const QStringList kTexts = {
    QStringLiteral("Invoice from the Harbor Office, due 2026-03-01"),
    QStringLiteral("harbour dues and HARBOR fees"),
    QStringLiteral("東京都港区の請求書 合計 12,000円"),
    QStringLiteral("ΣΟΦΙΑ Παπαδοπούλου, οδός Ερμού"),
    QStringLiteral("Straße der Einheit 5, Köln"),
    QStringLiteral("İstanbul şubesi, KDV dahil"),
    QStringLiteral("quotes \"\" and stars *** and 100% _under_ 'single'"),
    QStringLiteral("scan 📄 of the receipt 🧾 for 4.50"),
    QStringLiteral("Résumé, café and naïve"),
    QString(),
};

QString idOf(qsizetype n) {
    return QStringLiteral("t%1").arg(n);
}

// What a read of every text answers: the rows whose text holds, for every group, one of its forms
// (letter case aside), in the rows' order.
QStringList readEveryText(const QMap<QString, QString>& texts, const QStringList& order,
                          const std::vector<QStringList>& groups) {
    QStringList out;
    for (const QString& id : order) {
        bool all = !groups.empty();
        for (const QStringList& group : groups) {
            bool any = false;
            for (const QString& form : group)
                any = any || (!form.isEmpty() && texts.value(id).contains(form, Qt::CaseInsensitive));
            all = all && any;
        }
        if (all) out << id;
    }
    return out;
}

bool execute(sqlite3* db, const QString& sql) {
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The texts written with plain SQL, as a database of an engine before the index holds them.
void writeOlderDatabase() {
    const QString path = AIController::databasePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_TRUE(execute(db, "CREATE TABLE LearningText(contentId TEXT PRIMARY KEY, text TEXT NOT NULL, "
                            "languageCode INTEGER NOT NULL)"));
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO LearningText VALUES(?1, ?2, 1)", -1, &st, nullptr),
              SQLITE_OK);
    for (qsizetype n = 0; n < kTexts.size(); ++n) {
        const QByteArray id = idOf(n).toUtf8(), text = kTexts[n].toUtf8();
        sqlite3_bind_text(st, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

qint64 countIn(const QString& sql) {
    sqlite3* db = nullptr;
    qint64 n = -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(AIController::databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// Queries of every shape the search field can send: words in and across cases, parts of words,
// forms too short for the index, other scripts, wildcard and quote characters, a very long form,
// several groups and several forms in a group.
const std::vector<std::vector<QStringList>> kQueries = {
    {{"harbor"}},
    {{"HARBOR"}},
    {{"arbo"}},
    {{"ha"}},
    {{"h"}},
    {{""}},
    {{"東京都"}},
    {{"港区の請求"}},
    {{"σοφια"}},
    {{"ΠΑΠΑΔΟΠΟΎΛΟΥ"}},
    {{"STRASSE"}},
    {{"straße"}},
    {{"istanbul"}},
    {{"İstanbul"}},
    {{"***"}},
    {{"\"\""}},
    {{"\"\"\""}},
    {{"100%"}},
    {{"_under_"}},
    {{"'single'"}},
    {{"📄 of"}},
    {{"🧾"}},
    {{"résumé"}},
    {{"RÉSUMÉ"}},
    {{"resume"}},
    {{QString(1000, QLatin1Char('a'))}},
    {{"harbor"}, {"office"}},
    {{"harbor"}, {"fees"}},
    {{"köln", "東京"}},
    {{"xyzzy", "naïve"}},
    {{"ha", "東京都"}, {"請求書"}},
    {{"harbor"}, {""}},
};

TEST(AssistantTextIndex, AnOlderDatabaseGetsItsIndexOnOpenAndEveryQueryAnswersAsReadingEveryText) {
    writeOlderDatabase();
    AIController& assistant = AIController::shared();
    ASSERT_TRUE(assistant.m_initSuccess);
    EXPECT_EQ(countIn("SELECT count(*) FROM LearningTextIndex"), kTexts.size());

    QMap<QString, QString> texts;
    QStringList order;
    for (qsizetype n = 0; n < kTexts.size(); ++n) {
        texts.insert(idOf(n), kTexts[n]);
        order << idOf(n);
    }
    for (const auto& query : kQueries) {
        QStringList described;
        for (const QStringList& group : query)
            described << group.join(QLatin1Char('|')).left(40);
        SCOPED_TRACE(described.join(QStringLiteral(" & ")).toStdString());
        const auto found = assistant.getContentIdList(query);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, readEveryText(texts, order, query));
    }
    // Not one of them answers nothing by accident.
    EXPECT_EQ(assistant.getContentIdList({{"harbor"}}).value_or(QStringList()), (QStringList{"t0", "t1"}));
    EXPECT_EQ(assistant.getContentIdList({{"STRASSE"}}).value_or(QStringList{"?"}), QStringList());
}

TEST(AssistantTextIndex, EachWriteKeepsTheIndexWithTheTexts) {
    AIController& assistant = AIController::shared();
    ASSERT_TRUE(assistant.m_initSuccess);
    const auto found = [&](const QString& form) {
        return assistant.getContentIdList({{form}}).value_or(QStringList{"no answer"});
    };
    assistant.addLearningText(QStringLiteral("a"), QStringLiteral("Quarterly Report of the Lighthouse"), 1);
    assistant.addLearningText(QStringLiteral("b"), QStringLiteral("lighthouse keeper's log"), 1);
    EXPECT_EQ(found("LIGHTHOUSE"), (QStringList{"a", "b"}));

    // A replaced text is found by its new words only.
    assistant.updateLearningText(QStringLiteral("a"), QStringLiteral("Annual statement of the harbour"), 1);
    EXPECT_EQ(found("lighthouse"), QStringList{"b"});
    EXPECT_EQ(found("statement"), QStringList{"a"});

    // A copy is found under both ids; a copy of a content without text leaves the destination's text.
    assistant.copyLearningText(QStringLiteral("b"), QStringLiteral("c"));
    EXPECT_EQ(found("keeper"), (QStringList{"b", "c"}));
    assistant.copyLearningText(QStringLiteral("nothing"), QStringLiteral("c"));
    EXPECT_EQ(found("keeper"), (QStringList{"b", "c"}));
    assistant.copyLearningText(QStringLiteral("a"), QStringLiteral("c"));
    EXPECT_EQ(found("keeper"), QStringList{"b"});
    EXPECT_EQ(found("annual"), (QStringList{"a", "c"}));

    // A recognition in the cloud adds a text, or replaces one.
    assistant.addLearningTextForAIOCR(QStringLiteral("b"), QStringLiteral("the cloud read a tide table"), 1);
    EXPECT_EQ(found("keeper"), QStringList());
    EXPECT_EQ(found("tide table"), QStringList{"b"});

    // A removed text is found no more.
    assistant.removeLearningText(QStringLiteral("a"));
    EXPECT_EQ(found("annual"), QStringList{"c"});
    EXPECT_EQ(countIn("SELECT count(*) FROM LearningTextIndex"),
              countIn("SELECT count(*) FROM LearningText"));
    EXPECT_EQ(
        countIn("SELECT count(*) FROM LearningTextIndex WHERE rowid NOT IN (SELECT rowid FROM LearningText)"),
        0);
}

} // namespace

TEST(AssistantTextIndex, SearchesOnAnotherThreadWhileTextsAreWrittenSeeEachTextWholeOrNotAtAll) {
    AIController& assistant = AIController::shared();
    ASSERT_TRUE(assistant.m_initSuccess);
    constexpr int kWrites = 300;
    std::atomic_bool writing{true};
    std::atomic_int wrong{0}, searches{0};
    std::thread searcher([&] {
        while (writing.load() || searches.load() == 0) {
            const auto found = assistant.getContentIdList({{"tidewater"}, {"ledger"}});
            // Only the written texts hold both words; a text is found whole or not at all.
            if (!found) ++wrong;
            for (const QString& id : found.value_or(QStringList()))
                if (!id.startsWith(QLatin1String("w"))) ++wrong;
            ++searches;
        }
    });
    for (int n = 0; n < kWrites; ++n)
        assistant.addLearningText(QStringLiteral("w%1").arg(n), QStringLiteral("tidewater ledger %1").arg(n),
                                  1);
    writing = false;
    searcher.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(searches.load(), 0);
    EXPECT_EQ(assistant.getContentIdList({{"tidewater"}, {"ledger"}}).value_or(QStringList()).size(),
              kWrites);
    // A search cancelled while it reads (through the index, or every text) ends without an answer.
    const auto cancelled = [] { return true; };
    EXPECT_FALSE(assistant.getContentIdList({{"tidewater"}}, cancelled).has_value());
    EXPECT_FALSE(assistant.getContentIdList({{"t"}}, cancelled).has_value());
    EXPECT_TRUE(assistant.getContentIdList({{"t"}}, [] { return false; }).has_value());
}
