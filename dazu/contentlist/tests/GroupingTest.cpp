// Grouped contents and the lookup by id as tables over local days (midnight and a summer-time change
// in a fixed time zone), the items and headers chosen for contents, and index paths outside the data.
#include "dazu/contentlist/QVHContentItemChoice.h"
#include "dazu/contentlist/QVHGroupedDataSource.h"

#include "dazu/common/Routes/MainWindowQueries.h"

#include "QVDBManager/Entities.h"
#include "qv/defaults/Defaults.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>

using namespace qv::dazu;

namespace {

// Builds the one application object on the first call and hands back the same pointer afterwards.
// It is never deleted, so no destructor runs at exit while other static objects are going away.
QGuiApplication* app() {
    static QGuiApplication* a = [] {
        // The platform is read while the application is constructed, so it has to be set first;
        // offscreen lets the tests run without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because QGuiApplication takes argc by reference and needs argc and argv to stay
        // valid for as long as the application exists, which is longer than this lambda runs.
        static int argc = 1;
        static char name[] = "qvdazucontentlist_grouping_tests";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    return a;
}
// Initialising this constant creates the application at program start, before a test runs, so the
// timers, the event loop and the images used below find it in place.
QGuiApplication* const kApp = app();

// Local days in a zone with a summer-time change; the test main starts every program in UTC.
struct BerlinTime : ::testing::Environment {
    QByteArray saved;
    // Setting TZ alone is not enough: tzset makes the C library read it again, so that later
    // conversions to local time use Berlin. The previous value is kept for TearDown, which has to
    // call tzset again for the same reason.
    void SetUp() override {
        saved = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    void TearDown() override {
        qputenv("TZ", saved);
        tzset();
    }
};
// GoogleTest takes ownership of the environment and calls SetUp after static initialisation but
// before the first test. Constants at namespace scope are therefore made before the zone is
// changed and must not depend on local days; the dates are built inside the tests.
[[maybe_unused]] ::testing::Environment* const kBerlin = ::testing::AddGlobalTestEnvironment(new BerlinTime);

// The trailing Z of the text gives a time in UTC. Its local day is decided only when the code
// under test converts it, which is what the cases around midnight rely on.
QDateTime utc(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// Places the date where its sort key is looked up: the scan date lies one level down, as
// createDate inside scanInfo, while another key is a field of the record itself. Without a key the
// record has just its id and counts as undated.
QVariantMap content(const QString& id, const QString& key = {}, const QVariant& date = {}) {
    QVariantMap m{{"objectId", id}};
    if (key == QVHGroupedDataSource::scanDateSortKey())
        m.insert("scanInfo", QVariantMap{{"createDate", date}});
    else if (!key.isEmpty())
        m.insert(key, date);
    return m;
}

// Reduces sections to their ids, keeping empty sections as empty lists so that no section and one
// empty section compare differently. A numeric id is turned into text here, so a record with id 7
// shows as "7" even where the data source does not accept it as an id.
QList<QStringList> ids(const QVHGroupedList& grouped) {
    QList<QStringList> out;
    for (const QVariantList& section : grouped) {
        QStringList s;
        for (const QVariant& v : section)
            s << v.toMap().value("objectId").toString();
        out << s;
    }
    return out;
}

// A private mirror whose writes are recorded, so that no test shares the latest scans.
struct Mirror {
    QVariantMap stored;
    int writes = 0;
    // Both callbacks capture this, so a Mirror has to stay where it was made and must not be
    // copied or moved. The fields they use are declared before defaults, so they exist before it
    // and are destroyed after it. A write merges its keys into stored and leaves the others as
    // they were.
    QVHSelectionDefaults defaults{[this](const QVariantMap& v) {
                                      ++writes;
                                      for (auto it = v.begin(); it != v.end(); ++it)
                                          stored.insert(it.key(), it.value());
                                  },
                                  [this](const QString& key) { return stored.value(key); }};
};

const QString draft = QVHGroupedDataSource::draftDateSortKey();
const QString modified = QVHGroupedDataSource::modifiedDateSortKey();
const QString title = QVHGroupedDataSource::titleSortKey();
const QString scan = QVHGroupedDataSource::scanDateSortKey();

} // namespace

TEST(GroupedDataSource, SectionsByKeyDirectionAndLatestScans) {
    // 22:30Z and 23:30Z on 28 March fall on two local days (23:30 and 00:30); the summer-time change
    // is at 01:00Z on 29 March, so 22:30Z that day is already 30 March locally.
    const QDateTime d28 = utc("2026-03-28T22:30:00Z"), d29a = utc("2026-03-28T23:30:00Z"),
                    d29b = utc("2026-03-29T21:30:00Z"), d30 = utc("2026-03-29T22:30:00Z");
    // One reload for each case: the settings and saved scan ids going in, then the sections and
    // the saved ids expected afterwards. An invalid scanIds means that nothing is stored under the
    // key, which differs from storing an empty list.
    struct Case {
        const char* name;
        QString key;
        bool ascending;
        QVariant scanIds; // stored "ScanDataObjectIds"
        bool scanUpdate, favourite;
        QVariantList list;
        QList<QStringList> sections;
        QStringList scanIdsAfter;
    };
    // Inside the section of latest scans the saved order counts, not the list order: "w", "u"
    // comes out that way though u is listed first. Inside a day the list order stays: a (00:30), c
    // (23:30) and d (00:30) are all on 29 March locally and come out as a, c, d, not by time. A
    // saved id without a content, such as "missing", adds nothing to the sections but stays in the
    // saved list.
    const QList<Case> cases = {
        {"draft: saved scans first, v by its day",
         draft,
         false,
         QVariantList{"w", "u"},
         false,
         false,
         {content("u", draft, d28), content("v", draft, d29a), content("w", draft, d30)},
         {{"w", "u"}, {"v"}},
         {"w", "u"}},
        {"scan delivery adds the newest in front",
         draft,
         false,
         QVariantList{"w"},
         true,
         false,
         {content("w", draft, d28), content("v", draft, d28), content("z", draft, d30)},
         {{"z", "w"}, {"v"}},
         {"z", "w"}},
        {"not with the favourite filter on",
         draft,
         false,
         QVariantList{"w"},
         true,
         true,
         {content("w", draft, d28), content("v", draft, d28), content("z", draft, d30)},
         {{"w"}, {"z"}, {"v"}},
         {"w"}},
        {"mistyped saved list counts as empty",
         draft,
         false,
         QVariant(QString("w")),
         false,
         false,
         {content("w", draft, d28), content("v", draft, d30)},
         {{"v"}, {"w"}},
         {}},
        {"a list with a non-text counts as empty",
         draft,
         false,
         QVariantList{"w", 3},
         false,
         false,
         {content("w", draft, d28), content("v", draft, d30)},
         {{"v"}, {"w"}},
         {}},
        {"title: one section, latest scans first",
         title,
         true,
         QVariantList{"c", "missing", "a"},
         false,
         false,
         {content("a"), content("b"), content("c")},
         {{"c", "a", "b"}},
         {"c", "missing", "a"}},
        {"title: an empty list is one empty section", title, true, QVariantList{}, true, false, {}, {{}}, {}},
        {"modified: one day, then no date",
         modified,
         false,
         {},
         false,
         false,
         {content("a", modified, d29a), content("b"), content("c", modified, d29b),
          content("d", modified, d29a)},
         {{"a", "c", "d"}, {"b"}},
         {}},
        {"a date of another type is no date",
         modified,
         true,
         {},
         false,
         false,
         {content("a", modified, "2026-03-28"), content("b", modified, d28)},
         {{"b"}, {"a"}},
         {}},
        {"descending: newest day first, undated last",
         scan,
         false,
         {},
         false,
         false,
         {content("a", scan, d28), content("n"), content("b", scan, d29a), content("c", scan, d30)},
         {{"c"}, {"b"}, {"a"}, {"n"}},
         {}},
        {"ascending: oldest day first, undated last",
         scan,
         true,
         {},
         false,
         false,
         {content("a", scan, d28), content("n"), content("b", scan, d29a), content("c", scan, d30)},
         {{"a"}, {"b"}, {"c"}, {"n"}},
         {}},
        {"one content, one section", modified, true, {}, false, false, {content("n")}, {{"n"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mirror mirror;
        // Stored directly, past setIds, so that a case can also hold a value of the wrong type,
        // such as a plain text or a list with a number in it, and show how the reader treats it.
        if (c.scanIds.isValid()) mirror.stored.insert("ScanDataObjectIds", c.scanIds);
        QVHGroupedDataSource source(&mirror.defaults);
        source.sortKey = c.key;
        source.isAscending = c.ascending;
        source.isScanUpdate = c.scanUpdate;
        source.bToolBarFavourite = c.favourite;
        // The reload has to come before the two checks below it, because a scan delivery changes
        // the saved ids and the flag as part of reloading. In the second case z, on 30 March, is
        // put in front of w, and the saved list becomes "z", "w".
        EXPECT_EQ(ids(source.reload(c.list)), c.sections);
        EXPECT_EQ(mirror.defaults.ids("ScanDataObjectIds"), c.scanIdsAfter);
        // The flag is used up only by a delivery that added its newest content.
        EXPECT_EQ(source.isScanUpdate, c.scanUpdate && (c.favourite || c.list.isEmpty()));
    }
}

// Every record of a list retitled, ids, order and dates kept: taken in place, the sections hold what
// a reload of the edited list holds, records included. Any other change is not taken in place.
TEST(GroupedDataSource, RetitledRecordsAreTakenInPlaceWhereAReloadPutsThem) {
    const QDateTime d28 = utc("2026-03-28T22:30:00Z"), d29 = utc("2026-03-28T23:30:00Z"),
                    d30 = utc("2026-03-29T22:30:00Z");
    struct Case {
        const char* name;
        QString key;
        bool ascending;
        QVariantList scanIds;
        QVariantList list;
    };
    // The list orders differ from the section orders, so a position in the list is not a position
    // in the sections and has to be mapped. The third case has the id "a" twice, on 28 and on 29
    // March, so an id alone does not tell which place an edited record belongs to.
    const QList<Case> cases = {
        {"draft: latest scans, then days",
         draft,
         false,
         {"w", "u"},
         {content("u", draft, d28), content("v", draft, d29), content("w", draft, d30),
          content("x", draft, d29), content("y")}},
        {"title: latest scans, then the rest",
         title,
         true,
         {"c"},
         {content("a"), content("b"), content("c")}},
        {"scan date descending, undated last, a repeated id",
         scan,
         false,
         {},
         {content("a", scan, d28), content("n"), content("b", scan, d30), content("a", scan, d29),
          content("c", scan, d28)}},
        {"modified ascending",
         modified,
         true,
         {},
         {content("a", modified, d30), content("b", modified, d28), content("c", modified, d30)}},
        {"one content", modified, false, {}, {content("a", modified, d28)}},
    };
    // Works on its own copy and touches just the title. The number comes from the position, so two
    // records with the same id still get different titles and cannot be exchanged unnoticed.
    const auto retitled = [](QVariant record, int i) {
        QVariantMap m = record.toMap();
        m.insert("title", QStringLiteral("new %1").arg(i));
        return QVariant(m);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each source the same starting state: the saved scans are stored before it can read
        // them, and key and direction are set before the first reload. The source keeps a pointer
        // to the mirror's defaults, so the mirror has to outlive it.
        const auto made = [&](Mirror& mirror) {
            mirror.stored.insert("ScanDataObjectIds", c.scanIds);
            auto source = std::make_unique<QVHGroupedDataSource>(&mirror.defaults);
            source->sortKey = c.key;
            source->isAscending = c.ascending;
            return source;
        };
        // Two mirrors, because a reload may write the latest scans; with one mirror the fresh
        // source would start from what the edited one had left behind.
        Mirror mirror, freshMirror;
        auto source = made(mirror);
        source->reload(c.list);
        // The answer is dropped. The lookup is made before the edit so that anything kept from the
        // old records would show as an old title when the lookups are compared below.
        source->findFileIndexPathsWith({"a"});
        QVariantList edited = c.list;
        for (int i = 0; i < edited.size(); ++i)
            edited[i] = retitled(edited[i], i);
        // Taking an edit over has two steps: changeInPlace decides whether the sections can stay
        // and which positions differ, and applyInPlace then carries it out with the same list. The
        // assertion has to stop the test on an empty answer, since the result is dereferenced
        // next.
        const auto change = source->changeInPlace(edited);
        ASSERT_TRUE(change);
        // Each record got a new title, so each position has to be reported as changed.
        EXPECT_EQ(change->positions.size(), edited.size());
        source->applyInPlace(edited, *change);
        auto fresh = made(freshMirror);
        // Compares whole records, not just ids, against a source that grouped the edited list from
        // scratch; a right place with an old title would fail here.
        EXPECT_EQ(source->getCollectionViewDataSource(), fresh->reload(edited));
        EXPECT_EQ(source->findFileIndexPathsWith({"a", "c"}).selUIData,
                  fresh->findFileIndexPathsWith({"a", "c"}).selUIData);
        EXPECT_EQ(mirror.defaults.ids("ScanDataObjectIds"), freshMirror.defaults.ids("ScanDataObjectIds"));
    }

    // What is grouped again: another id, order, date, length, key, direction or latest scan.
    const QVariantList list{content("a", modified, d28), content("b", modified, d30), content("c")};
    struct Change {
        const char* name;
        // Runs after the first reload and may alter the next list, the source's settings or the
        // saved ids, whichever the case is about.
        std::function<void(QVariantList&, QVHGroupedDataSource&, QVHSelectionDefaults&)> make;
    };
    // An unchanged list does not suffice for staying in place: in the case with another direction
    // the records are the same, yet the sections were built for the old direction. So the source
    // has to compare its present settings with those of its last reload.
    const QList<Change> changes = {
        {"another id", [&](QVariantList& l, auto&, auto&) { l[1] = content("z", modified, d30); }},
        {"two swapped", [&](QVariantList& l, auto&, auto&) { l.swapItemsAt(0, 1); }},
        {"another date", [&](QVariantList& l, auto&, auto&) { l[0] = content("a", modified, d29); }},
        {"a date taken away", [&](QVariantList& l, auto&, auto&) { l[1] = content("b"); }},
        {"one more", [&](QVariantList& l, auto&, auto&) { l << content("d"); }},
        {"not a dictionary", [&](QVariantList& l, auto&, auto&) { l[2] = QVariant(QStringLiteral("c")); }},
        {"another key",
         [&](QVariantList& l, auto& s, auto&) {
             // A new title by itself would be taken in place; here it is refused because the
             // sections were grouped by the modified date and the key now asks for the draft date.
             l[0] = retitled(l[0], 0);
             s.sortKey = draft;
         }},
        {"another direction", [&](QVariantList&, auto& s, auto&) { s.isAscending = true; }},
        {"another latest scan",
         [&](QVariantList&, auto& s, auto& d) {
             s.sortKey = title;
             // The reload had no latest scan and left a, b, c in list order. With b saved as a
             // latest scan it belongs in front, so the present sections no longer fit although no
             // record changed.
             d.setIds("ScanDataObjectIds", {"b"});
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        Mirror mirror;
        QVHGroupedDataSource source(&mirror.defaults);
        // Saved scan ids decide the order under the title key, so that case starts there and the
        // others by modified date. Wrapping the literal in std::string makes this a comparison of
        // texts instead of pointers.
        source.sortKey = c.name == std::string("another latest scan") ? title : modified;
        source.reload(list);
        QVariantList next = list;
        c.make(next, source, mirror.defaults);
        EXPECT_FALSE(source.changeInPlace(next));
    }
}

// The id and the date are read with the rest of an edited record: the record keeps its place with a
// field added or taken away, and with its id and date as they were, a text id and a date of the same
// type; else the list is grouped again.
TEST(GroupedDataSource, AnEditKeepsItsPlaceOnlyWithItsTextIdAndItsDate) {
    const QDateTime d28 = utc("2026-03-28T22:30:00Z");
    struct Case {
        const char* name;
        // The record before and after the edit, and whether the sections may stay.
        QVariantMap before, after;
        bool inPlace;
    };
    // One record with a text id and a date, and one whose id is the number 7. The second is
    // refused even when its id stays the same, because a number does not count as an id.
    QVariantMap titled = content("b", modified, d28), numbered{{"objectId", 7}, {"title", "old"}};
    titled.insert("title", "old");
    const auto with = [](QVariantMap m, const QString& key, const QVariant& value) {
        m.insert(key, value);
        return m;
    };
    QVariantMap untitled = titled;
    untitled.remove("title");
    // The last case needs a check of types as well as values: 1 and 1.0 compare equal as variants,
    // but one is an integer and the other a floating-point number, so the date does not count as
    // kept. The equal copy goes through a std::map and shares no data with the original, so it has
    // to be recognised by its contents.
    const QList<Case> cases = {
        {"retitled", titled, with(titled, "title", "new"), true},
        {"a field added", titled, with(titled, "isFavorite", true), true},
        {"a field taken away", titled, untitled, true},
        {"an equal copy", titled, QVariantMap(titled.toStdMap()), true},
        {"an id that is not a text", numbered, with(numbered, "title", "new"), false},
        {"the id taken away", titled,
         [&] {
             QVariantMap m = with(titled, "title", "new");
             m.remove("objectId");
             return m;
         }(),
         false},
        {"the date as its text", titled, with(titled, modified, d28.toString(Qt::ISODate)), false},
        {"the date as a number", with(titled, modified, 1), with(with(titled, modified, 1.0), "title", "new"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mirror mirror;
        QVHGroupedDataSource source(&mirror.defaults);
        source.sortKey = modified;
        // The first record stays as it is, so a reported change can only be at position 1.
        const QVariantList list{content("a", modified, d28), c.before};
        source.reload(list);
        QVariantList edited = list;
        edited[1] = c.after;
        const auto change = source.changeInPlace(edited);
        EXPECT_EQ(bool(change), c.inPlace);
        // The list is built from a count and a value: no entries when the record is equal to the
        // old one, otherwise a single entry, 1.
        if (change) EXPECT_EQ(change->positions, QList<qsizetype>(c.before == c.after ? 0 : 1, 1));
    }
}

// A delta names the list before, the list after and the positions that may differ. It spares
// comparing the other records, but it holds just for the very arrays it was made from: equal lists
// in other arrays make the source look at every place again.
TEST(GroupedDataSource, ADeltaNamesThePlacesToLookAtOnlyForItsOwnLists) {
    const QDateTime d28 = utc("2026-03-28T22:30:00Z");
    const QVariantList list{content("a", modified, d28), content("b", modified, d28), content("c")};
    Mirror mirror;
    QVHGroupedDataSource source(&mirror.defaults);
    source.sortKey = modified;
    source.reload(list);
    // b retitled; a an equal copy that shares nothing with the shown one.
    QVariantList edited = list;
    QVariantMap b = list[1].toMap();
    b.insert("title", "new b");
    edited[1] = b;
    // Named in the delta but equal to the shown record, so position 0 must be looked at and then
    // left out of the reported changes.
    edited[0] = content("a", modified, d28);
    // The same records in arrays of their own.
    const QVariantList listElsewhere(list.begin(), list.end()), editedElsewhere(edited.begin(), edited.end());
    struct Case {
        const char* name;
        std::optional<QVHListDelta> delta;
        QList<qsizetype> positions;
    };
    // With {0, 1} both places are compared and only b differs, giving {1}. With {0} the new title
    // of b goes unreported, so whoever builds a delta has to name each position that changed.
    const QList<Case> cases = {
        {"no delta: every place looked at", std::nullopt, {1}},
        {"the places of these lists", QVHListDelta{list, edited, {0, 1}}, {1}},
        // Trusted for its own lists: a place it leaves out is not looked at.
        {"these lists, b left out", QVHListDelta{list, edited, {0}}, {}},
        {"of another list before", QVHListDelta{listElsewhere, edited, {}}, {1}},
        {"to another list", QVHListDelta{list, editedElsewhere, {}}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null pointer stands for no delta. The call only asks and nothing is applied, so one
        // reloaded source can serve all the cases.
        const auto change = source.changeInPlace(edited, c.delta ? &*c.delta : nullptr);
        ASSERT_TRUE(change);
        EXPECT_EQ(change->positions, c.positions);
    }
}

TEST(GroupedDataSource, DayNumbersAreTheFormattedLocalDays) {
    // Every 7 minutes 13 seconds through both changes of 2026 and their midnights, with times given in
    // UTC and as local times, and the last millisecond of a day.
    QList<QDateTime> dates;
    // 600 steps of 433 s cover about 72 hours, enough for three local midnights on each run and
    // for the clock change at 01:00Z on 29 March and on 25 October.
    for (const char* from : {"2026-03-27T20:00:00Z", "2026-10-24T20:00:00Z"})
        for (int i = 0; i < 600; ++i)
            dates << utc(from).addSecs(qint64(i) * 433);
    // The times of 1969 lie before the epoch, where the count of milliseconds is negative and
    // rounding towards zero would give the wrong day. The one in UTC is already 00:59:59.999 on 1
    // January 1970 in Berlin. The last is the second 02:30 of the day the clocks go back, fixed by
    // its offset of one hour.
    dates << QDateTime(QDate(2026, 3, 28), QTime(23, 59, 59, 999))
          << QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999))
          << QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999), Qt::UTC)
          << QDateTime(QDate(2026, 10, 25), QTime(2, 30), QTimeZone(3600));
    for (const QDateTime& d : dates) {
        const QDate local = d.toLocalTime().date();
        // The number holds year, month and day as decimal digits, so 29 March 2026 is 20260329 and
        // comparing numbers orders the days.
        EXPECT_EQ(QVHContentRecords::dayNumber(d), local.year() * 10000 + local.month() * 100 + local.day())
            << d.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_EQ(QVHContentRecords::dayKey(d), local.toString("yyyy-MM-dd"));
    }
}

// The newest record outside the saved scans has the number 7 as its id, which cannot be saved as a
// latest scan. The delivery then leaves the saved ids alone and keeps the flag set for a later
// one.
TEST(GroupedDataSource, ScanDeliveryWhoseNewestHasNoIdChangesNothing) {
    Mirror mirror;
    mirror.stored.insert("ScanDataObjectIds", QVariantList{"w"});
    QVHGroupedDataSource source(&mirror.defaults);
    source.sortKey = draft;
    source.isScanUpdate = true;
    QVariantMap anonymous{{"objectId", 7}};
    EXPECT_EQ(ids(source.reload({content("w"), anonymous})), (QList<QStringList>{{"w"}, {"7"}}));
    EXPECT_TRUE(source.isScanUpdate);
    EXPECT_EQ(mirror.defaults.ids("ScanDataObjectIds"), QStringList{"w"});
}

TEST(GroupedDataSource, RecentlyOpenedByDayOfOpening) {
    auto& provider = QVHContentRecords::openHistoryProvider();
    // The provider is shared by the whole program, so it is put back at the end. The check in
    // between is an EXPECT, which does not leave the function early, so a failure still reaches
    // the restoring line.
    const auto saved = provider;
    provider = [] {
        return QVariantList{
            QVariantMap{{"objectId", "a"}, {"openFileDate", utc("2026-03-28T10:00:00Z")}},
            QVariantMap{{"objectId", "b"}, {"openFileDate", utc("2026-03-29T23:00:00Z")}},
            QVariantMap{{"objectId", "c"}, {"openFileDate", utc("2026-03-28T12:00:00Z")}},
        };
    };
    Mirror mirror;
    QVHGroupedDataSource source(&mirror.defaults);
    source.sortKey = ContentRecordKey::openFileDate;
    // b was opened at 23:00Z on 29 March, which is 01:00 on 30 March locally, so its section is
    // first. Inside 28 March the later opening leads: c at 12:00Z comes before a at 10:00Z,
    // against the list order. A content without an entry in the history is left out.
    EXPECT_EQ(ids(source.reload({content("a"), content("b"), content("c"), content("never")})),
              (QList<QStringList>{{"b"}, {"c", "a"}}));
    provider = saved;
}

TEST(GroupedDataSource, LookupUsesTheReloadsIndex) {
    Mirror mirror;
    QVHGroupedDataSource source(&mirror.defaults);
    // Before the first reload there is no index, and a lookup has to give an empty answer.
    EXPECT_TRUE(source.findFileIndexPathsWith({"y"}).selUIData.isEmpty());
    source.sortKey = modified;
    source.reload(
        {content("a", modified, utc("2026-03-28T10:00:00Z")), content("y"), QVariantMap{{"objectId", 1}}});
    auto found = source.findFileIndexPathsWith({"x", "y"});
    // Paths are written item first, then section: y is item 0 of section 1, the undated one. The
    // unknown id x is passed over without taking up a place in the answer.
    ASSERT_EQ(found.selIndexPaths, (QList<QVHIndexPath>{{0, 1}}));
    EXPECT_EQ(found.selUIData, (QVariantList{content("y")}));
    found = source.findFileIndexPathsWith({"y", "a", "y"});
    // The paths come back once each and in section order, although y was asked for first and
    // twice. The records are not merged: there is one for each id asked for, three in all.
    EXPECT_EQ(found.selIndexPaths, (QList<QVHIndexPath>{{0, 0}, {0, 1}}));
    EXPECT_EQ(found.selUIData.size(), 3);
    // The record with the numeric id is shown in a section but has no entry in the index, so it
    // cannot be found by id.
    EXPECT_EQ(source.contentIndex().size(), 2);
}

TEST(GroupedDataSource, SelectionMirrorCoalescesWrites) {
    Mirror mirror;
    for (int i = 0; i < 1000; ++i)
        mirror.defaults.setIds("SelectedContens", {QString::number(i)});
    // Readers see the newest at once; nothing is written before the interval or a flush.
    EXPECT_EQ(mirror.defaults.ids("SelectedContens"), QStringList{"999"});
    // A thousand changes have caused no write so far; the value read just above came from what the
    // mirror holds in memory.
    EXPECT_EQ(mirror.writes, 0);
    mirror.defaults.flush();
    EXPECT_EQ(mirror.writes, 1);
    EXPECT_EQ(mirror.stored.value("SelectedContens"), QVariant(QVariantList{"999"}));
    mirror.defaults.flush();
    // The second flush had nothing pending and must not write again, so the count stays at 1.
    EXPECT_EQ(mirror.writes, 1);
    // The interval writes on its own.
    mirror.defaults.setIds("ScanDataObjectIds", {"s"});
    QEventLoop loop;
    // An upper limit for the wait: if the interval never writes, the loop ends after 30 s and the
    // checks below fail instead of the test hanging.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    QTimer poll;
    // The loop has to run for the mirror's own timer to fire. Polling every 20 ms ends the wait
    // soon after the write, without this test knowing how long the interval is.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!mirror.defaults.hasPendingWrite()) loop.quit();
    });
    poll.start(20);
    loop.exec();
    EXPECT_EQ(mirror.writes, 2);
    EXPECT_EQ(mirror.stored.value("ScanDataObjectIds"), QVariant(QVariantList{"s"}));
}

TEST(GroupedDataSource, SharedMirrorYieldsToOtherWriters) {
    // This is the mirror of the whole program, backed by the standard defaults, so unlike the
    // private ones its state carries over between tests. The test ends with an empty selection
    // stored.
    auto& mirror = QVHSelectionDefaults::shared();
    auto* defaults = qv::Defaults::standard();
    mirror.setIds("SelectedContens", {"a", "b"});
    mirror.flush();
    EXPECT_EQ(defaults->value("SelectedContens"), QVariant(QVariantList{"a", "b"}));
    // An emptying by the quit handler or the sidebar wins over a pending selection.
    mirror.setIds("SelectedContens", {"c"});
    defaults->setValue("SelectedContens", QVariantList());
    // The direct write to the defaults has dropped the pending "c". The flush that follows
    // therefore has nothing to write and cannot bring the old selection back over the emptied one.
    EXPECT_FALSE(mirror.hasPendingWrite());
    mirror.flush();
    EXPECT_EQ(defaults->value("SelectedContens"), QVariant(QVariantList()));
    EXPECT_TRUE(mirror.ids("SelectedContens").isEmpty());
}

namespace {

// The type is a variant so that a case can give it as a text. An invalid status leaves the field
// out altogether, which is not the same as a status of 0.
QVariantMap typed(const QString& id, const QVariant& docType, const QVariant& status = {}) {
    QVariantMap m{{"objectId", id}, {"title", "T-" + id}, {"docType", docType}};
    if (status.isValid()) m.insert("processStatus", status);
    return m;
}

using PS = qv::db::QVContentProcessStatus;

} // namespace

TEST(ContentItemChoice, SummaryItemsByTypeTrashAndSelection) {
    struct Case {
        const char* name;
        QVariantMap content;
        QStringList selected;
        bool trash, titleBefore;
        QString identifier;
        bool titleEnabled, typeChange;
    };
    // The type has to be a number: 2 gives the photo item, but the text "2" falls back to the
    // document item, as do 0 and 5. A title stays enabled only if it was so before and its content
    // is the single one selected; the type change also needs that single selection and is not
    // offered in the trash.
    const QList<Case> cases = {
        {"type 0 is a document",
         typed("a", 0),
         {},
         false,
         false,
         "QVHFileListSummaryDocItemView",
         false,
         false},
        {"type 5 is a document",
         typed("a", 5),
         {},
         false,
         false,
         "QVHFileListSummaryDocItemView",
         false,
         false},
        {"text type is a document",
         typed("a", "2"),
         {},
         false,
         false,
         "QVHFileListSummaryDocItemView",
         false,
         false},
        {"photo", typed("a", 2), {"a"}, false, false, "QVHFileListSummaryPhotoItemView", false, true},
        {"card", typed("a", 3), {}, false, false, "QVHFileListSummaryCardItemView", false, false},
        {"receipt being edited",
         typed("a", 4),
         {"a"},
         false,
         true,
         "QVHFileListSummaryReceiptItemView",
         true,
         true},
        {"trash: no type change",
         typed("a", 1),
         {"a"},
         true,
         true,
         "QVHFileListSummaryDocItemView",
         true,
         false},
        {"two selected: nothing enabled",
         typed("a", 1),
         {"a", "b"},
         false,
         true,
         "QVHFileListSummaryDocItemView",
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVHItemContext context;
        context.selectedIds = c.selected;
        context.inTrash = c.trash;
        const auto item = QVHContentItemChoice::summaryItem({{c.content}}, {0, 0}, context, c.titleBefore);
        EXPECT_FALSE(item.empty);
        EXPECT_EQ(item.identifier, c.identifier);
        EXPECT_EQ(item.titleEnabled, c.titleEnabled);
        EXPECT_EQ(item.typeChangeShown, c.typeChange);
    }
    // The default path, an item past the end, a section past the end and a negative item. Each has
    // to give an empty item or a zero view rather than read outside the data.
    for (const QVHIndexPath& outside :
         {QVHIndexPath{}, QVHIndexPath{1, 0}, QVHIndexPath{0, 1}, QVHIndexPath{-1, 0}}) {
        EXPECT_TRUE(QVHContentItemChoice::summaryItem({{typed("a", 1)}}, outside, {}).empty);
        EXPECT_TRUE(QVHContentItemChoice::thumbnailItem({{typed("a", 1)}}, outside, {}).empty);
        EXPECT_TRUE(
            QVHContentItemChoice::groupHeader({{typed("a", 1)}}, "sectionHeader", outside, {}).zeroView);
    }
}

TEST(ContentItemChoice, ThumbnailTitlesPicturesAndFavourites) {
    // The brackets tell a localised key from a title taken out of the record, so
    // "<IDS_State_Recogning>" and "T-d" cannot be confused. The localizer is shared by the program
    // and is set back to returning the key itself further down.
    routesLocalizer() = [](const QString& key) { return "<" + key + ">"; };
    QVariantMap scanned = typed("r", 4, PS::fromScan);
    scanned.insert("scanInfo", QVariantMap{{"createDate", utc("2026-03-29T01:30:05Z")}});
    QVariantMap aiocr = scanned;
    aiocr.insert("processStatus", PS::fromScan | PS::AIOCRExtracting);
    QVariantMap card = typed("c", 3, PS::finished);
    card.insert("businessCardInfo", QVariantMap{{"address", "1 Road"}, {"email", 5}});
    struct Case {
        const char* name;
        QVariantMap content;
        QStringList selected;
        bool trash;
        QString title;
        bool titleEnabled, favouriteEnabled, aiState;
        std::optional<bool> cardActive;
    };
    // Where several states are set, one decides the title: feedback, AI OCR and import each win
    // over a scan. The scanned receipt is named after its local scan time: 01:30:05Z on 29 March
    // is just after the clock change, so it reads 03:30:05 and gives 20260329033005. The last
    // column has a value for cards only and stays empty for other types.
    const QList<Case> cases = {
        {"receipt recognised after a scan", scanned, {"r"}, false, "20260329033005", false, false, false, {}},
        {"AI OCR still extracting",
         aiocr,
         {},
         false,
         "<IDS_OMBRA_AIOCR_Handle_Title>",
         false,
         false,
         true,
         {}},
        {"photo in processing keeps its title",
         typed("p", 2, PS::titleExtracting),
         {"p"},
         false,
         "T-p",
         true,
         false,
         false,
         {}},
        {"feedback",
         typed("d", 1, PS::feedbacking | PS::fromScan),
         {},
         false,
         "<IDS_State_Feedbacking>",
         false,
         false,
         false,
         {}},
        {"recognising",
         typed("d", 1, PS::titleExtracting),
         {},
         false,
         "<IDS_State_Recogning>",
         false,
         false,
         false,
         {}},
        {"imported keeps its title",
         typed("d", 1, PS::fromImport | PS::fromScan),
         {},
         false,
         "T-d",
         false,
         false,
         false,
         {}},
        {"done and single selected", typed("d", 1, PS::finished), {"d"}, false, "T-d", true, true, false, {}},
        {"in the trash", typed("d", 1), {}, true, "T-d", false, false, false, {}},
        {"card done", card, {}, false, "T-c", false, true, false, true},
        {"card busy",
         typed("c", 3, qint64(PS::metaExtracting)),
         {},
         false,
         "<IDS_State_Recogning>",
         false,
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVHItemContext context;
        context.selectedIds = c.selected;
        context.inTrash = c.trash;
        // The content sits behind an empty first section, so its path is item 0 of section 1;
        // exchanging item and section would not find it.
        const auto item = QVHContentItemChoice::thumbnailItem({{}, {c.content}}, {0, 1}, context);
        EXPECT_EQ(item.strFileTitle, c.title);
        EXPECT_EQ(item.titleEnabled, c.titleEnabled);
        EXPECT_EQ(item.favouriteEnabled, c.favouriteEnabled);
        EXPECT_EQ(item.aiOcrStateShown, c.aiState);
        EXPECT_EQ(item.isBussinessCardActive, c.cardActive);
    }
    const auto cardItem = QVHContentItemChoice::thumbnailItem({{card}}, {0, 0}, {});
    EXPECT_EQ(cardItem.strAddress, "1 Road");
    // The e-mail field holds the number 5, and a value that is not a text is shown as empty
    // instead of being converted.
    EXPECT_EQ(cardItem.strMail, "");
    routesLocalizer() = [](const QString& key) { return key; };

    // Pictures: a thumbnail file, the JPEG icon of a collection, a type's icon, or none.
    QTemporaryDir dir;
    const QString thumb = dir.filePath("t.png");
    QImage(8, 8, QImage::Format_RGB32).save(thumb);
    QStringList asked;
    auto& icons = QVHContentItemChoice::fileTypeIconProvider();
    const auto savedIcons = icons;
    // Notes each type asked for and passes the call on to the real provider. It refers to local
    // variables of this test, so the saved provider has to be put back before they go out of
    // scope.
    icons = [&](const QString& type) {
        asked << type;
        return savedIcons(type);
    };
    QVariantMap withThumb = typed("a", 1);
    withThumb.insert("thumbnail", thumb);
    withThumb.insert("fileType", kFileTypeJpegCollection);
    QVariantMap jpegs = typed("b", 1);
    // No file is written under this name, so the thumbnail cannot be loaded and the icon of the
    // file type takes its place.
    jpegs.insert("thumbnail", dir.filePath("gone.png"));
    jpegs.insert("fileType", kFileTypeJpegCollection);
    QVariantMap pdf = typed("c", 1);
    pdf.insert("uniformTypeId", "com.adobe.pdf");
    using P = QVHThumbnailItem::Picture;
    auto a = QVHContentItemChoice::thumbnailItem({{withThumb}}, {0, 0}, {});
    EXPECT_EQ(a.picture, P::Thumbnail);
    EXPECT_FALSE(a.defaultTag);
    auto b = QVHContentItemChoice::thumbnailItem({{jpegs}}, {0, 0}, {});
    EXPECT_EQ(b.picture, P::FileIcon);
    EXPECT_TRUE(b.defaultTag);
    EXPECT_FALSE(b.image.isNull());
    EXPECT_EQ(QVHContentItemChoice::thumbnailItem({{pdf}}, {0, 0}, {}).picture, P::FileIcon);
    EXPECT_EQ(QVHContentItemChoice::thumbnailItem({{typed("d", 1)}}, {0, 0}, {}).picture, P::None);
    // Two lookups for four items: the loaded thumbnail needs no icon although its record has a
    // file type, and the plain record has no type to ask for.
    EXPECT_EQ(asked, (QStringList{"public.jpeg", "com.adobe.pdf"}));
    icons = savedIcons;

    QVariantMap fav = typed("f", 1);
    fav.insert("isFavorite", true);
    EXPECT_TRUE(QVHContentItemChoice::thumbnailItem({{fav}}, {0, 0}, {}).favouriteShown);
    QVHItemContext sync;
    sync.isDataSync = true;
    // The same favourite record under data sync: the mark is not shown and the picture comes from
    // the sync, whatever the record holds.
    const auto synced = QVHContentItemChoice::thumbnailItem({{fav}}, {0, 0}, sync);
    EXPECT_FALSE(synced.favouriteShown);
    EXPECT_EQ(synced.picture, P::FromSync);
}

TEST(ContentItemChoice, GroupHeaders) {
    routesLocalizer() = [](const QString& key) { return "<" + key + ">"; };
    // 00:30 on 29 March in Berlin, so a header made from the UTC day would show the 28th.
    const QDateTime day = utc("2026-03-28T23:30:00Z");
    const QVHGroupedList data = {
        {content("s", draft, day), content("t", draft, day)}, {content("u", draft, day)}, {content("n")}};
    QVHItemContext context;
    context.sortKey = draft;
    context.scanDataObjectIds = {"s", "t"};
    // Formatted with the default locale of the machine, as a fixed text would hold for one locale
    // only.
    const QString local = QLocale().toString(QDate(2026, 3, 29), QLocale::ShortFormat);
    struct Case {
        const char* name;
        QString sortKey;
        QString kind;
        QVHIndexPath at;
        bool sync;
        bool zero;
        QString text;
    };
    // Section 0 holds the saved scans s and t and is headed as the latest scan; under data sync
    // the same section falls back to its day. A title sort, a gap indicator and an unknown kind
    // have no header, so they give a zero view and an empty text.
    const QList<Case> cases = {
        {"latest scan", draft, "sectionHeader", {0, 0}, false, false, "<IDS_SectionTitle_LatestScan>"},
        {"its local day", draft, "sectionHeader", {0, 1}, false, false, local},
        {"no date", draft, "sectionHeader", {0, 2}, false, false, "<IDS_SectionTitle_DateNotExist>"},
        {"title sort", title, "sectionHeader", {0, 0}, false, true, ""},
        {"gap indicator", draft, "interItemGapIndicator", {0, 1}, false, true, ""},
        {"other kind", draft, "sectionFooter", {0, 1}, false, true, ""},
        {"data sync has no latest scan", draft, "sectionHeader", {0, 0}, true, false, local},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The context is shared by the cases, so both fields that vary are set on each pass and
        // nothing carries over from the case before.
        context.sortKey = c.sortKey;
        context.isDataSync = c.sync;
        const auto header = QVHContentItemChoice::groupHeader(data, c.kind, c.at, context);
        EXPECT_EQ(header.zeroView, c.zero);
        EXPECT_EQ(header.sectionTitle, c.text);
    }
    EXPECT_TRUE(QVHContentItemChoice::groupHeader({}, "sectionHeader", {0, 0}, {}).zeroView);
    routesLocalizer() = [](const QString& key) { return key; };
}
