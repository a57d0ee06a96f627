/*
 * Feeds document-type-change progress from the shared state store to the progress sheet. A store
 * subscription picks the relevant part of the old and new state, and the handler passes the counts
 * on when they have changed. Both steps do nothing unless the sheet is showing this kind of
 * progress. The subscription lasts as long as the object.
 */
#include "dazu/common/ViewModel/QVHDocTypeChangeModel.h"

#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/state/Models.h"
#include "dazu/state/SmallSlices.h"

#include "QVReduxKit/SharedStore.h"

namespace qv::dazu {

namespace {
// The sheet is up and shows a document-type change.
bool showsTypeChange() {
    const QVProgressWndCtl* sheet = QVProgressWndCtl::shareWndCtl();
    return sheet->wndType() == QVHProgressWndType::docTypeChange && sheet->isShowing();
}
std::optional<redux::StateDict> rootOf(const QVariant& v) {
    return asStringMap(v);
}
} // namespace

QVHDocTypeChangeModel::QVHDocTypeChangeModel() : QVHDocTypeChangeModel(redux::QVStore::shared()) {}

QVHDocTypeChangeModel::QVHDocTypeChangeModel(const redux::StorePtr<redux::StateDict>& store) {
    // A null store leaves the model without a subscription, which the destructor allows for.
    if (!store) return;
    unSubscriber = store->subscribe(
        redux::makeListener(&QVHDocTypeChangeModel::handleChange, &QVHDocTypeChangeModel::pickState));
}

QVHDocTypeChangeModel::~QVHDocTypeChangeModel() {
    if (unSubscriber) unSubscriber->unsubscribe();
}

std::optional<std::pair<QVariant, QVariant>> QVHDocTypeChangeModel::pickState(const QVariant& oldState,
                                                                              const QVariant& newState) {
    if (!showsTypeChange()) return std::nullopt;
    return DocTypeChangeSelector({rootOf(oldState), rootOf(newState)});
}

void QVHDocTypeChangeModel::handleChange(const QVariant& oldValue, const QVariant& newValue) {
    // Checked again because the sheet may have closed or changed type since the state was picked.
    if (!showsTypeChange()) return;
    const auto next = asStringMap(newValue);
    if (!next) return;
    // An unchanged selection is dropped, sparing the sheet a pointless refresh.
    if (const auto previous = asStringMap(oldValue); previous && *previous == *next) return;
    const auto total = asInteger(next->value(QStringLiteral("TotalCount")));
    const auto completed = asInteger(next->value(QStringLiteral("CompletedCount")));
    // Both counts must be present, though either may be 0. A TotalCount of 10 and a CompletedCount
    // of 3 reach the sheet as 3 of 10.
    if (!total || !completed) return;
    QVProgressWndCtl::shareWndCtl()->setProgressInfo(
        int(QVHProgressWndType::docTypeChange),
        {{QLatin1String(ProgressInfo::COMPLETECOUNT), *completed},
         {QLatin1String(ProgressInfo::TOTALCOUNT), *total}},
        QString());
}

} // namespace qv::dazu
