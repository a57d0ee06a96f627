// Tag names of a content becoming label records, on the engine's own store in the test's home:
// existing labels are reused, new ones go to the end of the list, and the store's and the
// content's limits end the list.
#include "DBLabelHandle.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/FetchRequest.h"
#include "TestStore.h"

#include <gtest/gtest.h>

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
