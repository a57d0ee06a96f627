// The document-type change progress model over a store of its own: which slice changes reach the
// shared progress sheet, and the subscription's life.
#include "ProgressTestSupport.h"

#include "dazu/common/ViewModel/QVHDocTypeChangeModel.h"

using namespace progress_test;
using T = QVHProgressWndType;

namespace {

class DocTypeChangeModel : public SheetFixture {
protected:
    void SetUp() override {
        SheetFixture::SetUp();
        queue = std::make_shared<qv::SerialQueue>("DocTypeChangeModelTest");
        store = qv::redux::Store<qv::redux::StateDict>::createStore(QVHDocTypeChangeReducer::reducer(),
                                                                    qv::redux::StateDict(), queue);
    }
    void TearDown() override {
        store.reset();
        queue.reset();
        SheetFixture::TearDown();
    }
    // Puts the value into the slice and waits until its listeners and the GUI thread are done.
    void report(const QVariantMap& value) {
        store->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
            QLatin1String(kDocTypeChangeStartType), QLatin1String(kDocTypeChangeSlice), value));
        queue->sync([] {});
        drainMain();
    }
    static QVariantMap counts(const QVariant& done, const QVariant& total) {
        return {{"CompletedCount", done}, {"TotalCount", total}};
    }
    int applied() const { return sheet()->appliedCount(); }
    std::shared_ptr<qv::SerialQueue> queue;
    qv::redux::StorePtr<qv::redux::StateDict> store;
};

} // namespace

TEST_F(DocTypeChangeModel, CountsReachTheSheetOnlyDuringATypeChange) {
    startRun(T::docTypeChange, 10);
    QVHDocTypeChangeModel model(store);
    ASSERT_TRUE(model.isSubscribed());
    report(counts(3, 10));
    ASSERT_TRUE(waitUntil([] { return countText() == QStringLiteral("(3/10)"); }, 20000));

    int before = applied();
    // An equal value, a value without an integer count, or none of the counts.
    report(counts(3, 10));
    report(counts(QStringLiteral("4"), 10));
    report(counts(4.5, 10));
    report({{"TotalCount", 10}});
    report(counts(true, 10));
    EXPECT_EQ(applied(), before);
    EXPECT_EQ(countText(), QStringLiteral("(3/10)"));

    // Another operation's sheet, or no sheet at all.
    startRun(T::moveFolder, 10);
    before = applied();
    report(counts(5, 10));
    endRun();
    report(counts(6, 10));
    EXPECT_EQ(applied(), before);

    startRun(T::docTypeChange, 10);
    report(counts(7, 10));
    ASSERT_TRUE(waitUntil([] { return countText() == QStringLiteral("(7/10)"); }, 20000));
    EXPECT_EQ(sheet()->processSessionID(), QString());
}

TEST_F(DocTypeChangeModel, TheFirstValueSeenUpdatesTheSheet) {
    report(counts(2, 8));
    startRun(T::docTypeChange, 8);
    QVHDocTypeChangeModel model(store);
    ASSERT_TRUE(waitUntil([] { return countText() == QStringLiteral("(2/8)"); }, 20000));
}

TEST_F(DocTypeChangeModel, ReleasingTheModelEndsItsSubscription) {
    startRun(T::docTypeChange, 10);
    {
        QVHDocTypeChangeModel model(store);
        report(counts(1, 10));
        ASSERT_TRUE(waitUntil([] { return countText() == QStringLiteral("(1/10)"); }, 20000));
    }
    const int before = applied();
    report(counts(2, 10));
    EXPECT_EQ(applied(), before);
    // A model made without a store has nothing to end.
    QVHDocTypeChangeModel none(nullptr);
    EXPECT_FALSE(none.isSubscribed());
}
