// The home application's slices in the shared store: each slice key the application names gets the
// reducer of its kind, and the initial loads go to the store as actions.
#include "dazu/mainwindow/MainWindowInstall.h"
#include "dazu/mainwindow/QVHNoticeActionCreator.h"

#include "dazu/state/OptionKindActions.h"
#include "dazu/state/OptionKindReducer.h"
#include "dazu/state/SmallSlices.h"

#include "QVLog/QVLog.h"
#include "QVReduxKit/SharedStore.h"
#include "Slices.h"

#include <cstdio>

namespace qv::dazu {

namespace {

using Reducer = redux::ReducerPtr<redux::StateDict>;

// The reducer of a slice key; none for a slice whose subsystem this suite does not build (the cloud
// documents).
Reducer reducerFor(const QString& key) {
    static const QStringList optionKinds = {
        QStringLiteral("CardNumbers"),   QStringLiteral("CardTypes"),      QStringLiteral("Categorys"),
        QStringLiteral("CurrencySigns"), QStringLiteral("PaymentMethods"), QStringLiteral("Vendors"),
        QStringLiteral("Cardnames"),     QStringLiteral("Companys"),       QStringLiteral("Taxtypes"),
        QStringLiteral("TaxCategorys"),  QStringLiteral("Regions")};
    if (optionKinds.contains(key)) return QVOptionKindReducer::reducer(key);
    if (key == QLatin1String("Notices")) return QVHNoticeReducer::reducer(key);
    if (key == QLatin1String("Error")) return QVHErrorReducer::reducer(key);
    if (key == QLatin1String(kDocTypeChangeSlice)) return QVHDocTypeChangeReducer::reducer(key);
    if (key == QLatin1String("ExtAppList")) return QVHEExtAppListReducer::reducer(key);
    return nullptr;
}

bool dispatchTo(const redux::StorePtr<redux::StateDict>& store, const redux::ActionPtr& action) {
    try {
        store->dispatch(action);
    } catch (...) {
        std::printf("Failed to dispatch!\n");
        std::fflush(stdout);
        return false;
    }
    return true;
}

class StoreSliceRegistrar : public app::SliceRegistrar {
public:
    bool hasStore() const override { return redux::QVStore::shared() != nullptr; }
    bool appendReducers(const QStringList& keys) override {
        const auto store = redux::QVStore::shared();
        if (!store) return false;
        std::vector<Reducer> reducers;
        for (const QString& key : keys) {
            if (Reducer reducer = reducerFor(key))
                reducers.push_back(std::move(reducer));
            else
                QVLOG_INFO("the slice %s is not kept in this suite", qPrintable(key));
        }
        // Only the cloud documents' slices, which have no reducer here: nothing to append.
        return reducers.empty() || store->appendReducers(reducers);
    }
    bool removeReducers(const QStringList& keys) override {
        const auto store = redux::QVStore::shared();
        return store && store->removeReducers(keys);
    }
    bool loadInitialState() override {
        const auto store = redux::QVStore::shared();
        if (!store) return false;
        if (!dispatchTo(store, QVOptionKindActionCreator::loadInitState(app::initialOptionKinds())) ||
            !dispatchTo(store, QVOptionKindActionCreator::loadInitStatebyLimit(
                                   {QStringLiteral("ImportHistory")}, 10)))
            return false;
        if (QVHNoticeActionCreator::dispatch([] { return QVHNoticeActionCreator::loadInitState(); }, store) ==
            NoticeDispatch::Failed) {
            std::printf("Failed to dispatch!\n");
            std::fflush(stdout);
        }
        dispatchTo(store, QVHExtAppListActionCreator::loadInitState());
        return true;
    }
};

} // namespace

void installMainSlices() {
    app::setSliceRegistrar(std::make_unique<StoreSliceRegistrar>());
}

} // namespace qv::dazu
