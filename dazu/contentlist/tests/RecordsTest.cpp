// Content records: file paths, the index by id, day groups, the recently-opened order, positions in
// grouped lists and the synchronisation badge.
#include "dazu/contentlist/QVHContentRecords.h"

#include <QGuiApplication>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace qv::dazu;

namespace {

// Made once and left undeleted. argc and argv are static because QGuiApplication keeps referring
// to them for its whole life, and the platform has to be set before the constructor picks its
// plugin, so that no display is needed.
QGuiApplication* app() {
    static QGuiApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazucontentlist_records_tests";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    return a;
}
// Initialising this constant builds the application before the first test body runs.
QGuiApplication* const kApp = app();

// Without a valid date the createDate key is left out altogether, so such a record stands for one
// that has no date, not for one with an empty date.
QVariantMap rec(const QString& id, const QVariant& date = {}) {
    QVariantMap m{{"objectId", id}};
    if (date.isValid()) m.insert("createDate", date);
    return m;
}

QStringList ids(const QVariantList& list) {
    QStringList out;
    for (const QVariant& v : list)
        out << v.toMap().value("objectId").toString();
    return out;
}

// Keeps the grouping, so a comparison checks both which group a record is in and its place there.
QList<QStringList> ids(const QVHGroupedList& groups) {
    QList<QStringList> out;
    for (const QVariantList& g : groups)
        out << ids(g);
    return out;
}

// The trailing Z in the strings makes the result a UTC time, whatever zone the machine is in.
QDateTime at(const char* iso) {
    return QDateTime::fromString(QLatin1String(iso), Qt::ISODate);
}

// Swaps the process-wide resolver for one that knows a single bookmark, and puts the saved one
// back in the destructor, so it is restored on every way out of a test.
struct BookmarkStub {
    BookmarkStub() {
        saved = QVHContentRecords::bookmarkResolver();
        QVHContentRecords::bookmarkResolver() = [](const QString& bookmark) -> std::optional<QString> {
            if (bookmark == "/bm/good") return QStringLiteral("/resolved/file.pdf");
            return std::nullopt;
        };
    }
    ~BookmarkStub() { QVHContentRecords::bookmarkResolver() = saved; }
    std::function<std::optional<QString>(const QString&)> saved;
};

} // namespace

TEST(ContentRecords, FilePathOfRecords) {
    BookmarkStub stub;
    struct Case {
        const char* name;
        QVariantMap record;
        std::optional<QString> path;
    };
    // The full path is taken without asking whether the file exists, but only if it is a string:
    // the number 7 counts as no path, and the bookmark is tried next.
    const QList<Case> cases{
        {"full path wins over a bookmark, even for a missing file",
         {{"fullPath", "/nowhere/missing.pdf"}, {"bookmarkPath", "/bm/good"}},
         QStringLiteral("/nowhere/missing.pdf")},
        {"a bookmark that resolves", {{"bookmarkPath", "/bm/good"}}, QStringLiteral("/resolved/file.pdf")},
        {"a bookmark that does not resolve", {{"bookmarkPath", "/bm/broken"}}, std::nullopt},
        {"a full path of another type falls to the bookmark",
         {{"fullPath", 7}, {"bookmarkPath", "/bm/good"}},
         QStringLiteral("/resolved/file.pdf")},
        {"neither", {{"title", "x"}}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVHContentRecords::getFilePath(c.record), c.path) << c.name;
}

TEST(ContentRecords, PathsOfJpegCollections) {
    BookmarkStub stub;
    // Four entries of which two give a path: a full path, a bookmark that fails, a bookmark that
    // resolves, and a string where a record should be. The last must be skipped without disturbing
    // the order of the others.
    const QVariantList pages{QVariantMap{{"fullPath", "/c/1.jpg"}},
                             QVariantMap{{"bookmarkPath", "/bm/broken"}},
                             QVariantMap{{"bookmarkPath", "/bm/good"}}, QVariant("not a page")};
    struct Case {
        const char* name;
        QVariantMap record;
        QStringList paths;
    };
    // The pages count only for file type 3. With a documents list the collection's own fullPath is
    // not added, and without one that path stands for the whole collection.
    const QList<Case> cases{
        {"pages in order, those without a path left out",
         {{"fileType", 3}, {"documents", pages}, {"fullPath", "/c"}},
         {"/c/1.jpg", "/resolved/file.pdf"}},
        {"pages without paths give none", {{"fileType", 3}, {"documents", QVariantList{QVariantMap{}}}}, {}},
        {"a collection without pages is one file", {{"fileType", 3}, {"fullPath", "/c.pdf"}}, {"/c.pdf"}},
        {"another file type is its own file",
         {{"fileType", 1}, {"documents", pages}, {"fullPath", "/d.pdf"}},
         {"/d.pdf"}},
        {"no path at all", {{"fileType", 1}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVHContentRecords::getSelectedContentPath(c.record), c.paths) << c.name;
}

TEST(ContentRecords, IndexByObjectId) {
    // The record without an id gets no entry but still takes up a place, so b is item 2 of section
    // 0. The id a occurs twice, and the later occurrence replaces both the position and the data
    // of the first.
    const QVHGroupedList groups{{rec("a"), QVariantMap{{"title", "no id"}}, rec("b")},
                                {QVariantMap{{"objectId", "a"}, {"title", "later"}}}};
    const QVHContentIndex index = QVHContentRecords::arrUIdataToObjDic(groups);
    ASSERT_EQ(index.size(), 2);
    // QVHIndexPath is written item first, section second: {2, 0} is the third item of the first
    // section.
    EXPECT_EQ(index.value("b").indexPath, (QVHIndexPath{2, 0}));
    EXPECT_EQ(index.value("a").indexPath, (QVHIndexPath{0, 1}));
    EXPECT_EQ(index.value("a").data.value("title"), "later");
}

TEST(ContentRecords, DayGroups) {
    // Within the 2nd of March the 09:00 record stands before the 08:00 one and must stay there,
    // since the grouping sorts days and not the records inside a day. The 10th has to follow the
    // 2nd, which comparing unpadded day numbers as text would get wrong. A date given as a string
    // counts as undated.
    const QVariantList list{rec("d2-first", at("2026-03-02T09:00:00Z")),
                            rec("undated-1"),
                            rec("d1", at("2026-03-01T12:00:00Z")),
                            rec("d2-second", at("2026-03-02T08:00:00Z")),
                            rec("wrong-type", "2026-03-01"),
                            rec("d10", at("2026-03-10T00:00:00Z"))};
    EXPECT_EQ(ids(QVHContentRecords::dataGroupSetting(list, "createDate", true)),
              (QList<QStringList>{{"d1"}, {"d2-first", "d2-second"}, {"d10"}, {"undated-1", "wrong-type"}}));
    // Descending reverses the groups only; the undated stay last.
    EXPECT_EQ(ids(QVHContentRecords::dataGroupSetting(list, "createDate", false)),
              (QList<QStringList>{{"d10"}, {"d2-first", "d2-second"}, {"d1"}, {"undated-1", "wrong-type"}}));
    EXPECT_TRUE(QVHContentRecords::dataGroupSetting({}, "createDate", true).isEmpty());
    EXPECT_EQ(ids(QVHContentRecords::dataGroupSetting({rec("only")}, "createDate", true)),
              (QList<QStringList>{{"only"}}));
    // No record has a title, so the result is one group in the order of the input, and descending
    // has nothing to reverse.
    EXPECT_EQ(ids(QVHContentRecords::dataGroupSetting(list, "title", false)),
              (QList<QStringList>{ids(list)}));
}

TEST(ContentRecords, DayGroupsByScanDateInTheLocalZone) {
    // Days are cut at local midnight, so the test fixes the zone. tzset makes the C library read
    // TZ again after the change.
    const QByteArray savedTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    auto scanned = [](const QString& id, const char* iso) {
        return QVariantMap{{"objectId", id}, {"scanInfo", QVariantMap{{"createDate", at(iso)}}}};
    };
    // 23:30 UTC on the 28th is the 29th in Berlin (after the clocks went forward that night).
    const QVariantList list{scanned("late", "2026-03-28T23:30:00Z"), scanned("early", "2026-03-29T00:30:00Z"),
                            scanned("before", "2026-03-28T22:30:00Z"), rec("no-scan-info")};
    // Berlin is at UTC+1 for these times: 22:30 becomes 23:30 on the 28th, 23:30 becomes 00:30 on
    // the 29th, and 00:30 becomes 01:30 on the 29th. Days cut in UTC would have put late together
    // with before. The dotted key reaches into the nested scanInfo dictionary.
    EXPECT_EQ(ids(QVHContentRecords::dataGroupSetting(list, "scanInfo.createDate", true)),
              (QList<QStringList>{{"before"}, {"late", "early"}, {"no-scan-info"}}));
    qputenv("TZ", savedTz);
    tzset();
}

TEST(ContentRecords, RecentlyOpenedOrder) {
    QVariant history;
    auto saved = QVHContentRecords::openHistoryProvider();
    // The provider captures history by reference, so assigning to history below changes what the
    // next sort sees. The invalid QVariant it starts with stands for no history.
    QVHContentRecords::openHistoryProvider() = [&] { return history; };
    const QVariantList list{rec("a"), rec("b"), rec("c"), rec("never")};
    auto entry = [](const QString& id, const char* iso) {
        return QVariantMap{{"objectId", id}, {"openFileDate", at(iso)}};
    };

    EXPECT_EQ(QVHContentRecords::sortDataSource(list, "openFileDate", true), list) << "no history";
    history = QVariantList{entry("a", "2026-01-01T00:00:00Z"), QVariant("junk")};
    EXPECT_EQ(QVHContentRecords::sortDataSource(list, "openFileDate", true), list) << "not all dictionaries";
    history = QVariantList{entry("a", "2026-01-01T00:00:00Z"), entry("b", "2026-01-02T00:00:00Z"),
                           entry("gone", "2026-01-03T00:00:00Z"), entry("a", "2026-01-04T00:00:00Z"),
                           QVariantMap{{"objectId", "c"}, {"openFileDate", "not a date"}}};
    EXPECT_EQ(QVHContentRecords::sortDataSource(list, "title", true), list) << "another key";
    // Only a and b are left: never has no entry, the date of c is a string, and gone is not in the
    // list. The entry of a from 4 January replaces the one from 1 January, which puts a before b
    // in descending order.
    const QVariantList sorted = QVHContentRecords::sortDataSource(list, "openFileDate", false);
    EXPECT_EQ(ids(sorted), (QStringList{"a", "b"}));
    // The opening date comes from the history and is put into the returned copy of the record.
    EXPECT_EQ(sorted[0].toMap().value("openFileDate").toDateTime(), at("2026-01-04T00:00:00Z"));
    EXPECT_FALSE(list[0].toMap().contains("openFileDate")) << "the records themselves stay as they were";
    QVHContentRecords::openHistoryProvider() = saved;
}

TEST(ContentRecords, PositionsInGroupedLists) {
    // Groups of 2, 0, 1 and 3 records, six in all. The empty one makes index 2 step over section 1
    // and land on item 0 of section 2.
    const QVHGroupedList groups{{rec("a"), rec("b")}, {}, {rec("c")}, {rec("d"), rec("e"), rec("f")}};
    for (qint64 i = 0; i < 6; ++i) {
        const QVHIndexPath path = QVHContentRecords::indexToIndexPath(i, groups);
        ASSERT_TRUE(path.isValid()) << i;
        EXPECT_EQ(ids(groups[path.section])[path.item], QString(QChar(char16_t(u'a' + i))));
        EXPECT_EQ(QVHContentRecords::indexPathToIndex(path, groups), i);
    }
    EXPECT_FALSE(QVHContentRecords::indexToIndexPath(6, groups).isValid()) << "past the end";
    EXPECT_FALSE(QVHContentRecords::indexToIndexPath(-1, groups).isValid());
    EXPECT_FALSE(QVHContentRecords::indexToIndexPath(0, {}).isValid()) << "no groups";
    // Item 1 of section 9: the four groups before it hold six records, and 6 + 1 = 7. The position
    // is not checked against the list, so the result can lie past its end.
    EXPECT_EQ(QVHContentRecords::indexPathToIndex({1, 9}, groups), 7)
        << "sections past the list count nothing";
    // No section comes before -1, so the item number is returned as it is.
    EXPECT_EQ(QVHContentRecords::indexPathToIndex({1, -1}, groups), 1);
}

TEST(ContentRecords, SyncBadgeRing) {
    const QColor done(Qt::blue), ring(Qt::lightGray);
    auto colourAt = [](const QImage& image, int x, int y) { return image.pixelColor(x, y); };
    // 40 x 40 with a 4-point line: the ring's middle runs at radius 18 round (20, 20).
    const QImage empty = QVHContentRecords::createCircularProgressImage(0, {40, 40}, 4, done, ring);
    const QImage full = QVHContentRecords::createCircularProgressImage(1, {40, 40}, 4, done, ring);
    const QImage quarter = QVHContentRecords::createCircularProgressImage(0.25, {40, 40}, 4, done, ring);
    ASSERT_EQ(empty.size(), QSize(40, 40));
    // Top, right, bottom and left of the ring. The line covers radii 16 to 20, so 37 and 38 are
    // both inside it.
    for (auto [x, y] : {std::pair{20, 2}, {38, 20}, {20, 37}, {2, 20}}) {
        EXPECT_EQ(colourAt(empty, x, y), ring) << x << "," << y;
        EXPECT_EQ(colourAt(full, x, y), done) << x << "," << y;
    }
    EXPECT_EQ(colourAt(empty, 20, 20).alpha(), 0) << "the middle stays clear";
    // A quarter done covers the top-right quarter: clockwise from the top.
    EXPECT_EQ(colourAt(quarter, 33, 7), done);
    // The three diagonal points lie about 18 to 19 from the centre, well inside the line. The
    // untouched top-left rules out a counter-clockwise arc, the untouched bottom-right one that
    // starts at the right.
    EXPECT_EQ(colourAt(quarter, 7, 7), ring);
    EXPECT_EQ(colourAt(quarter, 33, 33), ring);
}
