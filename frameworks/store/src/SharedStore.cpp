#include "QVReduxKit/SharedStore.h"

#include "QVReduxKit/Middlewares.h"

#include "qv/SuiteIdentifiers.h"

#include <cstdio>
#include <thread>

namespace qv::redux {

namespace detail {

std::shared_ptr<SerialQueue> makeDefaultDispatchQueue() {
    return std::make_shared<SerialQueue>(std::string(kShortPrefix) +
                                         ".QuvindraDazu.Redux.DefaultSerialQueue");
}

std::unique_ptr<SerialQueue> makeNotifyQueue() {
    return std::make_unique<SerialQueue>(std::string(kShortPrefix) +
                                         ".QuvindraDazu.Redux.SerialQueue.NotifyListeners");
}

void releaseQueue(std::shared_ptr<SerialQueue> queue) {
    if (queue && queue.use_count() == 1 && queue->isCurrent())
        std::thread([q = std::move(queue)]() mutable { q.reset(); }).detach();
}

void releaseQueue(std::unique_ptr<SerialQueue> queue) {
    if (queue && queue->isCurrent()) std::thread([q = std::move(queue)]() mutable { q.reset(); }).detach();
}

} // namespace detail

namespace {

struct Holder {
    std::recursive_mutex infoLock;
    std::shared_ptr<SerialQueue> queue;
    StorePtr<StateDict> instance;
    std::optional<std::vector<ReducerPtr<StateDict>>> reducers; // absent until the first replace
};

// Made once, never destroyed: the shared store lives until the process ends.
Holder& holder() {
    static Holder* const made = [] {
        auto* h = new Holder;
        h->queue =
            std::make_shared<SerialQueue>(std::string(kShortPrefix) + ".QuvindraDazu.Redux.SerialQueue");
        StorePtr<StateDict> store =
            Store<StateDict>::createStore(DummyReducer().reducer(), StateDict{}, h->queue);
        if (!store) {
            QVREDUX_PRINT(QStringLiteral("Failure to create store!"));
            return h;
        }
        const StoreCreator<StateDict> existing{[store](ReducerPtr<StateDict>, std::optional<StateDict>,
                                                       std::shared_ptr<SerialQueue>) { return store; }};
        h->instance = Middleware<StateDict>::applyMiddleware(
                          {Thunk::middleware<StateDict>(), Promise().middleware<StateDict>()})
                          .enhance(existing)
                          .createStore(nullptr);
        return h;
    }();
    return *made;
}

bool isShared(const Store<StateDict>* store) {
    if (store && store == holder().instance.get()) return true;
    QVREDUX_PRINT(QStringLiteral("Not Support!"));
    return false;
}

bool install(const std::vector<ReducerPtr<StateDict>>& reducers) {
    Holder& h = holder();
    std::lock_guard lock(h.infoLock);
    if (!h.instance || reducers.empty()) return false;
    ReducerPtr<StateDict> root = ReducerHelper::compose(reducers);
    h.reducers = reducers;
    try {
        h.instance->replaceReducer(root);
    } catch (...) {
        QVREDUX_PRINT(QStringLiteral("Failure to replace the reducer!"));
        return false;
    }
    return true;
}

} // namespace

namespace detail {

bool replaceReducers(const Store<StateDict>* store, const std::vector<ReducerPtr<StateDict>>& reducers) {
    if (!isShared(store)) return false;
    return install(reducers);
}

bool appendReducers(const Store<StateDict>* store, const std::vector<ReducerPtr<StateDict>>& reducers) {
    if (!isShared(store) || reducers.empty()) return false;
    Holder& h = holder();
    std::lock_guard lock(h.infoLock);
    if (!h.reducers) return install(reducers);
    std::vector<ReducerPtr<StateDict>> merged = *h.reducers;
    QStringList keys;
    for (const ReducerPtr<StateDict>& reducer : merged)
        keys.push_back(reducer->name());
    for (const ReducerPtr<StateDict>& reducer : reducers) {
        if (!reducer || keys.contains(reducer->name()))
            continue; // the reducer registered first keeps its key
        keys.push_back(reducer->name());
        merged.push_back(reducer);
    }
    return install(merged);
}

bool removeReducers(const Store<StateDict>* store, const QStringList& keys) {
    if (!isShared(store) || keys.isEmpty()) return false;
    Holder& h = holder();
    std::lock_guard lock(h.infoLock);
    if (!h.reducers) return false;
    std::vector<ReducerPtr<StateDict>> kept;
    for (const ReducerPtr<StateDict>& reducer : *h.reducers)
        if (reducer->name().isEmpty() || !keys.contains(reducer->name())) kept.push_back(reducer);
    return install(kept);
}

bool removeAllReducers(const Store<StateDict>* store) {
    if (!isShared(store)) return false;
    return install({DummyReducer().reducer()});
}

} // namespace detail

StorePtr<StateDict> QVStore::shared() {
    return holder().instance;
}

std::recursive_mutex& QVStore::SharedStoreInfo::InfoLock() {
    return holder().infoLock;
}

const std::shared_ptr<SerialQueue>& QVStore::SharedStoreInfo::queue() {
    return holder().queue;
}

StorePtr<StateDict> QVStore::SharedStoreInfo::instance() {
    return holder().instance;
}

QStringList QVStore::SharedStoreInfo::installedReducerKeys() {
    Holder& h = holder();
    std::lock_guard lock(h.infoLock);
    QStringList keys;
    if (h.reducers)
        for (const ReducerPtr<StateDict>& reducer : *h.reducers)
            keys.push_back(reducer->name());
    return keys;
}

ReducerPtr<StateDict> DummyReducer::reducer() const {
    auto same = [](const std::optional<StateDict>& state, const Action&) { return state; };
    return Reducer<StateDict>::make(QStringLiteral("Dummy"), same, {}, same);
}

ReducerPtr<StateDict> ReducerHelper::combineReducers(const std::vector<ReducerPtr<QVariant>>& reducers) {
    return Reducer<StateDict>::make(QString(), [reducers](const std::optional<StateDict>& state,
                                                          const Action& action) {
        const StateDict incoming = state.value_or(StateDict{});
        StateDict result;
        for (const ReducerPtr<QVariant>& reducer : reducers) {
            if (!reducer) continue;
            const QString& key = reducer->name();
            std::optional<QVariant> entry;
            if (auto found = incoming.constFind(key); found != incoming.constEnd()) entry = found.value();
            if (std::optional<QVariant> reduced = reducer->reduce(entry, action)) {
                result.insert(key, *reduced);
                continue;
            }
            const QVReduxError error{QVReduxError::UndefinedState{entry.value_or(QVariant()), action.type()},
                                     QStringLiteral("ReducerHelper"),
                                     QStringLiteral("combineReducers(reducers:)"), __LINE__};
            std::printf("%s\n", error.description().toUtf8().constData());
            std::fflush(stdout);
        }
        return std::optional<StateDict>(result);
    });
}

} // namespace qv::redux
