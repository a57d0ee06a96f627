// Tag names of a content becoming label records, on the engine's own store in the test's home:
// existing labels are reused, new ones go to the end of the list, and the store's and the
// content's limits end the list.
#include "DBLabelHandle.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Options.h"
#include "QVDBManager/Predicate.h"
#include "TestStore.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qv::db;
using namespace qv::reg;

namespace {

using qv::reg::testing::store;

qint64 labelCount() {
    return store().performAndWait(
        [](TransactionContext& t) { return t.fetchCount(FetchRequest::forClass<QVLabelMO>()); });
}

QStringList numbered(const QString& stem, int from, int n) {
    QStringList out;
    for (int i = from; i < from + n; ++i)
        out << stem + QString::number(i);
    return out;
}

} // namespace

// One store for the cases in order: each starts from what the one before left.
TEST(Labels, NamesBecomeLabelsWithinTheLimits) {
    store().performAndWait([](TransactionContext& t) {
        const LabelNames r = DBLabelHandle::addLabelNames({"Tax", "tax", "Tax"}, t);
        ASSERT_EQ(r.labels.size(), 3u);
        EXPECT_EQ(r.labels[0]->value("sortIndex"), 0);
        EXPECT_EQ(r.labels[1]->value("sortIndex"), 1); // names compare with their letter case
        EXPECT_EQ(r.labels[2], r.labels[0]);           // the label made for the first name is reused
        EXPECT_FALSE(r.isOverCount);
    });
    ASSERT_EQ(labelCount(), 2);
    store().performAndWait([](TransactionContext& t) {
        const LabelNames r = DBLabelHandle::addLabelNames({"tax", "Travel"}, t);
        ASSERT_EQ(r.labels.size(), 2u);
        EXPECT_EQ(r.labels[0]->value("name"), "tax");
        EXPECT_EQ(r.labels[1]->value("sortIndex"), 2);
    });
    EXPECT_EQ(labelCount(), 3);

    // 101 names for one content: the first 100 are taken and the cut is reported; exactly 100 is no cut.
    store().performAndWait([](TransactionContext& t) {
        const LabelNames r = DBLabelHandle::addLabelNames(numbered("c", 0, 101), t);
        EXPECT_EQ(r.labels.size(), 100u);
        EXPECT_TRUE(r.isOverCount);
        EXPECT_EQ(r.labels.back()->value("name"), "c99");
        const LabelNames exact = DBLabelHandle::addLabelNames(numbered("c", 0, 100), t);
        EXPECT_EQ(exact.labels.size(), 100u);
        EXPECT_FALSE(exact.isOverCount);
    });
    EXPECT_EQ(labelCount(), 103);

    // A full store links nothing, not even an existing label, and reports no cut.
    store().performAndWait([](TransactionContext& t) {
        for (const QString& name : numbered("fill", 0, int(DBLabelHandle::kMaxLabelsInStore - 103)))
            t.create<QVLabelMO>([&](QVLabelMO& l) { l.setValue("name", name); });
    });
    ASSERT_EQ(labelCount(), DBLabelHandle::kMaxLabelsInStore);
    store().performAndWait([](TransactionContext& t) {
        const LabelNames r = DBLabelHandle::addLabelNames({"Tax", "New one"}, t);
        EXPECT_TRUE(r.labels.empty());
        EXPECT_FALSE(r.isOverCount);
    });
    EXPECT_EQ(labelCount(), DBLabelHandle::kMaxLabelsInStore);
}

namespace {

// The labels' names in their sidebar order, as saved.
QStringList labelsInOrder() {
    return store().performAndWait([](TransactionContext& t) {
        FetchRequest r = FetchRequest::forClass<QVLabelMO>();
        r.sortDescriptors = {SortDescriptor{QStringLiteral("sortIndex"), true}};
        QStringList out;
        for (const auto& l : t.fetchObjects<QVLabelMO>(r))
            out << l->value("name").toString() + ':' + QString::number(l->value("sortIndex").toLongLong());
        return out;
    });
}

QString labelID(const QString& name) {
    return store().performAndWait([&](TransactionContext& t) {
        const auto found = t.fetchObjects<QVLabelMO>(
            FetchRequest::forClass<QVLabelMO>(Predicate::equal(QStringLiteral("name"), name)));
        return found.empty() ? QString() : found.front()->stringObjectID();
    });
}

ActionInfo record(QVariantMap fields) {
    return ActionInfo{QStringLiteral("ActionInfo_ACTION_LABEL"), std::move(fields)};
}

// The error code a request throws; 0 when it succeeds.
template <typename F> int codeOf(F&& request) {
    try {
        request();
        return 0;
    } catch (const DBLabelError& e) {
        return e.code;
    }
}

} // namespace

// The home application's label requests on one store, in order.
TEST(Labels, RequestsOfTheHomeApplication) {
    store().performAndWait([](TransactionContext& t) { t.deleteMatching<QVLabelMO>(nullptr); });
    for (const char* name : {"Tax", "Travel", "Home", "Work"}) {
        ActionInfo add = record({{"_inLabelName", name}});
        ASSERT_EQ(codeOf([&] { DBLabelHandle::addLabel(add); }), 0) << name;
        EXPECT_EQ(add.value("_outLabel").toMap().value("Label").toMap().value("inserted").toList().size(), 1);
    }
    // The store places new labels; order them as the sidebar shows them.
    ActionInfo order = record(
        {{"_inLabelIDs", QStringList{labelID("Tax"), labelID("Travel"), labelID("Home"), labelID("Work")}}});
    ASSERT_EQ(codeOf([&] { DBLabelHandle::orderLabel(order); }), 0);
    EXPECT_EQ(labelsInOrder(), (QStringList{"Tax:0", "Travel:1", "Home:2", "Work:3"}));

    struct Case {
        const char* name;
        std::function<void()> request;
        int code;
        QStringList after;
    };
    const Case cases[] = {
        {"add of a name in use",
         [] {
             ActionInfo r = record({{"_inLabelName", "Tax"}});
             DBLabelHandle::addLabel(r);
         },
         32,
         {"Tax:0", "Travel:1", "Home:2", "Work:3"}},
        {"rename to its own name",
         [] {
             ActionInfo r = record({{"_inLabelID", labelID("Home")}, {"_inLabelName", "Home"}});
             DBLabelHandle::renameLabel(r);
         },
         32,
         {"Tax:0", "Travel:1", "Home:2", "Work:3"}},
        {"rename",
         [] {
             ActionInfo r = record({{"_inLabelID", labelID("Home")}, {"_inLabelName", "House"}});
             DBLabelHandle::renameLabel(r);
             EXPECT_FALSE(r.value("_outLabel").toMap().isEmpty());
         },
         0,
         {"Tax:0", "Travel:1", "House:2", "Work:3"}},
        {"remove from the middle closes the gap",
         [] {
             ActionInfo r = record({{"_inLabelID", labelID("Travel")}});
             DBLabelHandle::removeLabel(r);
         },
         0,
         {"Tax:0", "House:1", "Work:2"}},
        {"remove of an id that names nothing",
         [] {
             ActionInfo r = record({{"_inLabelID", "x-qvstore://nothing/Label/p999"}});
             DBLabelHandle::removeLabel(r);
         },
         27,
         {"Tax:0", "House:1", "Work:2"}},
        {"order with the id of a folder saves no place",
         [] {
             const QString folder = store().performAndWait(
                 [](TransactionContext& t) { return t.create<QVFolderMO>()->stringObjectID(); });
             ActionInfo r = record({{"_inLabelIDs", QStringList{labelID("Work"), folder, labelID("Tax")}}});
             DBLabelHandle::orderLabel(r);
         },
         27,
         {"Tax:0", "House:1", "Work:2"}},
        {"order",
         [] {
             ActionInfo r =
                 record({{"_inLabelIDs", QStringList{labelID("Work"), labelID("Tax"), labelID("House")}}});
             DBLabelHandle::orderLabel(r);
         },
         0,
         {"Work:0", "Tax:1", "House:2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codeOf(c.request), c.code);
        EXPECT_EQ(labelsInOrder(), c.after);
    }

    ActionInfo init = record({});
    DBLabelHandle::initLabel(init);
    QStringList listed;
    for (const QVariant& l : init.value("_outLabels").toList())
        listed << l.toMap().value(QVOptionsKey::value).toString();
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"House", "Tax", "Work"}));
}
