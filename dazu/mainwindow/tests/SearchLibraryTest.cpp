// The token queries over the library fixture: for each kind, the store's own search and the list's
// in-memory filter find the same contents, and the expected ones; search text with pattern
// characters matches literally.
#include "dazu/mainwindow/QVHSearchQuery.h"

#include "LibraryRecords.h"

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::db::QVContentQueryPredicate;

namespace {

// Sorting makes the comparison independent of the order in which either search returns its
// records. Repeated titles stay, so a content found twice still shows as a difference.
QStringList titlesOf(const QVariantList& records) {
    QStringList out;
    for (const QVariant& v : records)
        out << v.toMap().value("title").toString();
    out.sort();
    return out;
}

// The store hands its result back in chunks of encoded records; they are decoded and joined into
// one list before the titles are taken.
QStringList fromStore(qv::testing::LibraryFixture& fixture, const QVContentQueryPredicate& query) {
    QVariantList out;
    for (const QVariantMap& chunk :
         qv::db::StackSearches::searchContentsForUI(fixture.stack(), query, {}, {}))
        out << qv::db::StackSearches::decodeChunk(chunk.value(qv::db::kFetchedResultsKey).toByteArray());
    return titlesOf(out);
}

} // namespace

TEST(SearchLibrary, EachKindFindsTheSameContentsInTheStoreAndInTheList) {
    const auto& library = libraryrecords::library();
    ASSERT_TRUE(library.fixture);
    auto base = QVContentQueryPredicate::queryAllContents(false);
    base.keysToFetch = qv::db::ItemKey::contentKeysForUI();
    base.KeysOfRelationToFetch = QVContentQueryPredicate::KeysOfRelation{
        {qv::db::ItemKey::scanInfoKey, qv::db::ItemKey::scanInfoKeysForUI()}};
    // The day begins at midnight in the fixture's own time zone, so the date rows do not depend on
    // the zone of the machine.
    const QTimeZone zone(qv::testing::LibraryFixture::kTimeZone);
    const QDateTime day(QDate(2026, 3, 28), QTime(0, 0), zone);
    // Start and end are the same midnight, so kinds 0 and 1 can find their three contents only if
    // the end date itself belongs to the range.
    auto dates = [&](int kind) {
        return QVariantMap{{"startDate", day}, {"endDate", day}, {"dateType", kind}};
    };
    struct Row {
        const char* kind;
        const char* text;
        QVariantMap dic;
        // Without a value, the row checks only that the two searches agree.
        std::optional<QStringList> expected;
    };
    // Taken as patterns, "%" would match any title, and "a%e" would find "Bakery" through its
    // "ake". The empty results show that such characters are compared as plain text.
    const Row rows[] = {
        {"Title", "card", {}, QStringList{"Card of a designer", "Card of a supplier"}},
        {"Keyword", "bakery", {}, QStringList{"Bakery"}},
        {"Title", "%", {}, QStringList{}},
        {"Title", "_", {}, QStringList{}},
        {"Title", "*", {}, QStringList{}},
        {"Title", "\\", {}, QStringList{}},
        {"Keyword", "a%e", {}, QStringList{}},
        {"Card", "", {}, QStringList{"Card of a designer", "Card of a supplier"}},
        {"Photo", "", {}, QStringList{"Garden in March", "Workshop whiteboard"}},
        {"Document", "", {}, QStringList{"Lease renewal", "Minutes of the spring meeting"}},
        {"Receipt", "", {}, QStringList{"Bakery", "Stationery shop"}},
        {"receipt_receipt", "", {}, std::nullopt},
        {"receipt_Invoice", "", {}, std::nullopt},
        {"Date", "d", dates(0), QStringList{"Bakery", "Minutes of the spring meeting", "Stationery shop"}},
        {"Date", "d", dates(1), QStringList{"Bakery", "Minutes of the spring meeting", "Stationery shop"}},
        {"Date", "d", dates(2), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " " + row.text);
        const QVHSearchToken token{row.text, row.kind, false, row.dic, true, 1};
        const auto query = buildSearchQuery(base, {token.record()});
        // An unknown kind or date type yields no query, so the check must stop the test before the
        // query is dereferenced.
        ASSERT_TRUE(query);
        const QStringList store = fromStore(*library.fixture, *query);
        // The same query object serves both sides: the store runs it over its file, and filter()
        // applies it to the records already listed in memory.
        EXPECT_EQ(store, titlesOf(query->filter(library.listed)));
        if (row.expected) EXPECT_EQ(store, *row.expected);
    }
}
