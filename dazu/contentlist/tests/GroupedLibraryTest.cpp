// The grouping over the library fixture's real records: for each sort key the sections the contents'
// local days predict (worked out here through QDateTime, apart from the grouping's own day keys),
// across the fixture's midnight and summer-time change; the latest scans first; and the grouped model
// following the regroupings under the item model checker.
#include "GroupedTitles.h"
#include "LibraryRecords.h"

#include "dazu/contentlist/QVHGroupedContentModel.h"
#include "dazu/contentlist/QVHGroupedDataSource.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <map>

using namespace qv::dazu;

namespace {

// Sections by local day of the date `dateOf` gives, newest day first, records in list order, the
// undated last.
QList<QStringList> predicted(const QVariantList& records,
                             const std::function<QVariant(const QVariantMap&)>& dateOf, bool ascending) {
    std::map<QDate, QStringList> days;
    QStringList undated;
    for (const QVariant& v : records) {
        const QVariant d = dateOf(v.toMap());
        if (d.typeId() == QMetaType::QDateTime && d.toDateTime().isValid())
            days[d.toDateTime().toLocalTime().date()] << v.toMap().value("title").toString();
        else
            undated << v.toMap().value("title").toString();
    }
    QList<QStringList> out;
    for (const auto& [day, titles] : days)
        out << titles;
    if (!ascending) std::reverse(out.begin(), out.end());
    if (!undated.isEmpty()) out << undated;
    return out;
}

struct Mirror {
    QVariantMap stored;
    QVHSelectionDefaults defaults{[this](const QVariantMap& v) {
                                      for (auto it = v.begin(); it != v.end(); ++it)
                                          stored.insert(it.key(), it.value());
                                  },
                                  [this](const QString& key) { return stored.value(key); }};
};

TEST(GroupedLibrary, SectionsOfTheStoresRecordsForEachKey) {
    const auto& lib = libraryrecords::library();
    ASSERT_EQ(lib.listed.size(), 8);
    Mirror mirror;
    QVHGroupedDataSource source(&mirror.defaults);
    QVHGroupedContentModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });

    auto scanDate = [](const QVariantMap& r) { return r.value("scanInfo").toMap().value("createDate"); };
    auto created = [](const QVariantMap& r) { return r.value("createDate"); };
    struct Case {
        QString key;
        std::function<QVariant(const QVariantMap&)> date;
    } cases[] = {{QVHGroupedDataSource::scanDateSortKey(), scanDate}, {"createDate", created}};
    for (const Case& c : cases)
        for (bool ascending : {false, true}) {
            source.sortKey = c.key;
            source.isAscending = ascending;
            const QVHGroupedList& grouped = source.reload(lib.listed);
            const auto want = predicted(lib.listed, c.date, ascending);
            EXPECT_EQ(titlesOf(grouped), want) << c.key.toStdString() << ascending;
            model.setGroupedData(grouped);
            EXPECT_EQ(model.groupedData(), grouped);
            // Every content is found where the sections put it.
            for (const QVariant& v : lib.listed) {
                const QString id = v.toMap().value("objectId").toString();
                const auto found = source.findFileIndexPathsWith({id});
                ASSERT_EQ(found.selIndexPaths.size(), 1) << id.toStdString();
                const QModelIndex index = model.indexForPath(found.selIndexPaths.first());
                EXPECT_EQ(index.data(QVHGroupedContentModel::ObjectIdRole).toString(), id);
            }
        }
    // The fixture's days around the change to summer time: 29, 28 and 27 March, newest first.
    source.sortKey = "createDate";
    source.isAscending = false;
    const auto sizes = [](const QVHGroupedList& g) {
        QList<qsizetype> out;
        for (const QVariantList& s : g)
            out << s.size();
        return out;
    };
    EXPECT_EQ(sizes(source.reload(lib.listed)), (QList<qsizetype>{4, 3, 1}));

    // Sorted by title: one section, the latest scans first.
    const QString bakery = [&] {
        for (const QVariant& v : lib.listed)
            if (v.toMap().value("title") == "Bakery") return v.toMap().value("objectId").toString();
        return QString();
    }();
    mirror.defaults.setIds(GroupingDefaultsKey::ScanDataObjectIds, {bakery});
    source.sortKey = QVHGroupedDataSource::titleSortKey();
    const QVHGroupedList& byTitle = source.reload(lib.listed);
    ASSERT_EQ(byTitle.size(), 1);
    EXPECT_EQ(byTitle[0].size(), 8);
    EXPECT_EQ(byTitle[0].first().toMap().value("title"), "Bakery");
    model.setGroupedData(byTitle);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(resets, 0);
}

TEST(GroupedLibrary, TenThousandStoredContentsInTheirDays) {
    // 10,000 documents every 613 s from 20 March 2026, local time (about 71 days, across the change
    // to summer time), one in 50 without scan information.
    auto fixture = libraryrecords::makeFixture("library-10000");
    ASSERT_TRUE(fixture);
    libraryrecords::addDocuments(
        *fixture, 10000, QDateTime(QDate(2026, 3, 20), QTime(0, 0), QTimeZone("Europe/Berlin")), 613, 50);
    const QVariantList records = libraryrecords::listRecords(*fixture, false);
    ASSERT_EQ(records.size(), 10008);

    Mirror mirror;
    QVHGroupedDataSource source(&mirror.defaults);
    QVHGroupedContentModel model;
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    auto scanDate = [](const QVariantMap& r) { return r.value("scanInfo").toMap().value("createDate"); };
    auto created = [](const QVariantMap& r) { return r.value("createDate"); };
    for (const auto& [key, date] : {std::pair<QString, std::function<QVariant(const QVariantMap&)>>{
                                        QVHGroupedDataSource::scanDateSortKey(), scanDate},
                                    {"createDate", created}})
        for (bool ascending : {false, true}) {
            source.sortKey = key;
            source.isAscending = ascending;
            const QVHGroupedList& grouped = source.reload(records);
            ASSERT_EQ(titlesOf(grouped), predicted(records, date, ascending))
                << key.toStdString() << ascending;
            model.setGroupedData(grouped);
            ASSERT_EQ(model.groupedData(), grouped);
        }
    // By scan date the 200 documents without one come last.
    source.sortKey = QVHGroupedDataSource::scanDateSortKey();
    source.isAscending = false;
    EXPECT_EQ(source.reload(records).last().size(), 200);
    EXPECT_EQ(resets, 0);
}

} // namespace
