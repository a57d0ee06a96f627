// The grouped model under the item model checker through reloads that insert, remove, change and move
// contents between sections, seen by a listener that rebuilds the data from the row signals only.
#include "GroupedTitles.h"

#include "dazu/contentlist/QVHGroupedContentModel.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <tuple>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

QVariantMap content(const QString& id, int version = 0) {
    return {{"objectId", id}, {"title", QStringLiteral("%1 v%2").arg(id).arg(version)}};
}

QList<QStringList> titles(const QAbstractItemModel& model) {
    QList<QStringList> out;
    for (int s = 0; s < model.rowCount(); ++s) {
        QStringList section;
        const QModelIndex parent = model.index(s, 0);
        for (int i = 0; i < model.rowCount(parent); ++i)
            section << model.index(i, 0, parent).data().toString();
        out << section;
    }
    return out;
}

} // namespace

TEST(GroupedContentModel, ReloadsAreRowDiffsNotResets) {
    QVHGroupedContentModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    int resets = 0, moves = 0, inserts = 0, removals = 0, changes = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, [&] { ++moves; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++removals; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from) { changes += from.parent().isValid() ? 1 : 0; });
    // A persistent index follows its content across sections.
    const QList<QVHGroupedList> steps = {
        {{content("a"), content("b")}, {content("c")}},
        {{content("a")}, {content("b"), content("c", 1)}},
        {{content("z"), content("c", 1)}, {}, {content("b"), QVariantMap{{"title", "anon"}}}},
        {},
        {{content("a")}},
    };
    model.setGroupedData(steps[0]);
    QPersistentModelIndex b = model.indexForPath({1, 0});
    model.setGroupedData(steps[1]);
    EXPECT_EQ(QVHGroupedContentModel::pathForIndex(b), (QVHIndexPath{0, 1}));
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(changes, 1);
    for (const auto& step : steps) {
        model.setGroupedData(step);
        EXPECT_EQ(titles(model), titlesOf(step));
    }
    EXPECT_EQ(resets, 0);
    EXPECT_GT(inserts, 0);
    EXPECT_GT(removals, 0);
}

// The same contents in the same places (a repeat and one without an id among them): each run of
// changed neighbours is told once, nothing moves.
TEST(GroupedContentModel, AReloadOfTheSameContentsTellsEachRunOfChangesOnce) {
    QVHGroupedContentModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QVariantMap anonymous{{"title", "anon"}};
    model.setGroupedData(
        {{content("a"), content("b"), content("c"), content("a"), anonymous}, {content("e")}});
    int rowSignals = 0;
    QList<std::tuple<int, int, int>> changed; // section, first, last
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        QObject::connect(&model, signal, [&] { ++rowSignals; });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, [&] { ++rowSignals; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         if (from.parent().isValid())
                             changed.append({from.parent().row(), from.row(), to.row()});
                     });
    const QPersistentModelIndex e = model.indexForPath({0, 1});
    const QVHGroupedList next = {
        {content("a"), content("b", 1), content("c", 1), content("a", 1), QVariantMap{{"title", "anon 2"}}},
        {content("e", 1)}};
    model.setGroupedData(next);
    EXPECT_EQ(model.groupedData(), next);
    EXPECT_EQ(titles(model), titlesOf(next));
    EXPECT_EQ(rowSignals, 0);
    EXPECT_EQ(changed, (QList<std::tuple<int, int, int>>{{0, 1, 4}, {1, 0, 0}}));
    EXPECT_EQ(QVHGroupedContentModel::pathForIndex(e), (QVHIndexPath{0, 1}));
    // An id in another place is a move again.
    model.setGroupedData({{content("b", 1), content("a")}, {content("e", 1)}});
    EXPECT_GT(rowSignals, 0);
    EXPECT_EQ(titles(model), (QList<QStringList>{{"b v1", "a v0"}, {"e v1"}}));
}

// Contents replaced by new ones (a repeat and one without an id among them) arrive as one insert
// of their run; changed neighbours among the kept ones are told once, and a held index follows its
// content past the inserted run.
TEST(GroupedContentModel, ARunOfNewContentsIsInsertedAtOnce) {
    QVHGroupedContentModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setGroupedData({{content("a"), content("b"), content("c"), content("d"), content("e")}});
    QList<std::tuple<int, int, int>> inserted, changed; // section, first, last
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex& parent, int first, int last) {
                         inserted.append({parent.row(), first, last});
                     });
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         if (from.parent().isValid())
                             changed.append({from.parent().row(), from.row(), to.row()});
                     });
    const QPersistentModelIndex d = model.indexForPath({3, 0});
    const QVHGroupedList next = {{content("a"), content("x"), content("y"), content("x"),
                                  QVariantMap{{"title", "anon"}}, content("c", 1), content("d", 1),
                                  content("e"), content("z")}};
    model.setGroupedData(next);
    EXPECT_EQ(model.groupedData(), next);
    EXPECT_EQ(titles(model), titlesOf(next));
    EXPECT_EQ(inserted, (QList<std::tuple<int, int, int>>{{0, 1, 4}, {0, 8, 8}}));
    EXPECT_EQ(changed, (QList<std::tuple<int, int, int>>{{0, 5, 6}}));
    EXPECT_EQ(QVHGroupedContentModel::pathForIndex(d), (QVHIndexPath{6, 0}));
}

// Days added before the shown ones (and one gone after them) leave the contents of the others where
// they are: sections are inserted, nothing moves.
TEST(GroupedContentModel, NewDaysBeforeTheShownOnesLeaveTheirContentsInPlace) {
    QVHGroupedContentModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setGroupedData({{content("a"), content("b")}, {content("c")}, {content("d")}});
    int moves = 0, sectionInserts = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, [&] { ++moves; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex& parent, int first, int last) {
                         if (!parent.isValid()) sectionInserts += last - first + 1;
                     });
    const QPersistentModelIndex c = model.indexForPath({0, 1});
    const QVHGroupedList next = {
        {content("x")}, {content("y")}, {content("a"), content("b", 1)}, {content("c")}};
    model.setGroupedData(next);
    EXPECT_EQ(model.groupedData(), next);
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(sectionInserts, 2);
    EXPECT_EQ(QVHGroupedContentModel::pathForIndex(c), (QVHIndexPath{0, 3}));
}

// Two records are the same exactly when they compare equal, whether they share their data or not.
TEST(GroupedContentModel, SameRecordAnswersAsTheRecordsCompare) {
    const QVariantMap base = content("a");
    QVariantMap withInt = base, withLong = base, nested = base, otherNested = base, longer = base;
    withInt.insert("docType", 1);
    withLong.insert("docType", qint64(1));
    nested.insert("scanInfo", QVariantMap{{"scanDataPath", "/p"}});
    otherNested.insert("scanInfo", QVariantMap{{"scanDataPath", "/q"}});
    longer.insert("zzz", QString());
    // Values of one type, equal and not, and a null text against an empty one.
    const auto with = [&base](const QVariant& value) {
        QVariantMap record = base;
        record.insert("value", value);
        return record;
    };
    QVariantMap renamed;
    for (auto it = base.cbegin(); it != base.cend(); ++it)
        renamed.insert(it.key() == "title" ? QStringLiteral("titlf") : it.key(), it.value());
    const std::pair<QVariant, QVariant> pairs[] = {
        {base, base},
        {base, QVariantMap(content("a"))}, // equal, built apart
        {base, content("a", 1)},           // another title
        {base, content("b")},
        {base, longer},
        {base, renamed},
        {withInt, withLong}, // numbers of two types that compare equal
        {nested, otherNested},
        {nested, QVariantMap(nested)},
        {QString("x"), QString("x")},
        {base, QString("x")},
        {with(2), with(2)},
        {with(2), with(3)},
        {with(true), with(true)},
        {with(true), with(false)},
        {with(qint64(1) << 40), with(qint64(1) << 40)},
        {with(qint64(1) << 40), with((qint64(1) << 40) + 1)},
        {with(1), with(true)},
        {with(1.5), with(1.5)},
        {with(1.5), with(2.5)},
        {with(QString()), with(QString(""))},
        {with(QString("y")), with(QString("z"))},
    };
    for (const auto& [a, b] : pairs)
        EXPECT_EQ(QVHContentRecords::sameRecord(a, b), a == b)
            << a.toMap().value("title").toString().toStdString();
}

TEST(GroupedContentModel, RandomReloadsKeepTheCheckerQuiet) {
    QVHGroupedContentModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QRandomGenerator random(89);
    for (int round = 0; round < 200; ++round) {
        QVHGroupedList grouped(random.bounded(5));
        QStringList ids;
        for (int n = random.bounded(12); n > 0; --n)
            ids << QString::number(random.bounded(15));
        for (const QString& id : ids) {
            if (grouped.isEmpty()) break;
            const bool anonymous = random.bounded(8) == 0;
            QVariantMap c = content(id, random.bounded(2));
            if (anonymous) c.remove("objectId");
            grouped[random.bounded(int(grouped.size()))] << c;
        }
        // A held index of a content follows it to the first place of its id, wherever that is.
        QList<std::pair<QPersistentModelIndex, QString>> held;
        for (int s = 0; s < model.rowCount(); ++s)
            for (int i = 0; i < model.rowCount(model.index(s, 0)); ++i) {
                const QModelIndex at = model.index(i, 0, model.index(s, 0));
                const QString id = at.data(QVHGroupedContentModel::ObjectIdRole).toString();
                if (!id.isEmpty()) held.append({at, id});
            }
        model.setGroupedData(grouped);
        ASSERT_EQ(titles(model), titlesOf(grouped)) << round;
        ASSERT_EQ(model.groupedData(), grouped);
        for (const auto& [index, id] : held) {
            if (!ids.contains(id) || !index.isValid()) continue;
            EXPECT_EQ(index.data(QVHGroupedContentModel::ObjectIdRole).toString(), id) << round;
        }
    }
}

TEST(GroupedContentModel, TenThousandContentsRegroupedByDirection) {
    // 10,000 contents over 100 days, first descending, then ascending (every section moves), then in
    // one title section in reverse order.
    QVariantList flat;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
    for (int i = 0; i < 10000; ++i)
        flat << QVariantMap{{"objectId", QString::number(i)},
                            {"title", QString::number(i)},
                            {"modifiedDate", start.addSecs(qint64(i) * 864)}};
    QVHGroupedContentModel model;
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    for (const auto& [key, ascending] :
         {std::pair("modifiedDate", false), std::pair("modifiedDate", true), std::pair("title", true)}) {
        QVHGroupedList grouped = QVHContentRecords::dataGroupSetting(flat, key, ascending);
        if (QString(key) == "title") std::reverse(grouped[0].begin(), grouped[0].end());
        model.setGroupedData(grouped);
        ASSERT_EQ(model.groupedData(), grouped) << key << ascending;
    }
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 10000);
    EXPECT_EQ(resets, 0);
}
