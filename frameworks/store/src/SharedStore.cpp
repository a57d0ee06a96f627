/*
 * Builds stores whose reducers can be exchanged after creation, and keeps one such store for the
 * whole process. A ReducerRegistry holds a store wrapped in middleware plus the list of reducers
 * installed in it. Appending and removing edit a copy of that list and pass it to install(), which
 * composes a root reducer and swaps it into the store. The free functions in detail start from a
 * store pointer, look up its registry in a mutex-guarded list, and refuse a store that no registry
 * holds.
 */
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
    // A count of 1 means this parameter is the last owner, so the caller must move its pointer in;
    // a copy would leave the count at 2 or more. When the call runs on the queue itself, the last
    // reference is dropped on a new thread, so that the queue is not destroyed from its own
    // thread.
    if (queue && queue.use_count() == 1 && queue->isCurrent())
        std::thread([q = std::move(queue)]() mutable { q.reset(); }).detach();
}

void releaseQueue(std::unique_ptr<SerialQueue> queue) {
    if (queue && queue->isCurrent()) std::thread([q = std::move(queue)]() mutable { q.reset(); }).detach();
}

} // namespace detail

namespace {

std::mutex& registriesMutex() {
    // Never freed, so a registry destroyed during process exit can still lock it.
    static std::mutex* const made = new std::mutex;
    return *made;
}

std::vector<ReducerRegistry*>& registries() {
    static auto* const made = new std::vector<ReducerRegistry*>;
    return *made;
}

bool refuse() {
    QVREDUX_PRINT(QStringLiteral("Not Support!"));
    return false;
}

} // namespace

ReducerRegistry::ReducerRegistry(const QString& queueLabel, Placeholder placeholder,
                                 std::vector<Middleware<StateDict>> middlewares)
    : placeholder_(std::move(placeholder)), queue_(std::make_shared<SerialQueue>(queueLabel.toStdString())) {
    StorePtr<StateDict> store = Store<StateDict>::createStore(placeholder_(), StateDict{}, queue_);
    if (!store) {
        QVREDUX_PRINT(QStringLiteral("Failure to create store!"));
    } else {
        // Ignores its arguments and returns the store built above, so the middleware wraps that
        // store instead of a second one, and the nullptr reducer passed to createStore below has
        // no effect here.
        const StoreCreator<StateDict> existing{[store](ReducerPtr<StateDict>, std::optional<StateDict>,
                                                       std::shared_ptr<SerialQueue>) { return store; }};
        instance_ = Middleware<StateDict>::applyMiddleware(std::move(middlewares))
                        .enhance(existing)
                        .createStore(nullptr);
    }
    // Registered last, once instance_ is set, so that a lookup from another thread does not read a
    // half-built registry.
    std::lock_guard lock(registriesMutex());
    registries().push_back(this);
}

ReducerRegistry::~ReducerRegistry() {
    std::lock_guard lock(registriesMutex());
    std::erase(registries(), this);
}

// Matches by address against instance_. The list lock is released on return, so the registry has
// to outlive the caller's use of the pointer.
ReducerRegistry* ReducerRegistry::owning(const Store<StateDict>* store) {
    if (!store) return nullptr;
    std::lock_guard lock(registriesMutex());
    for (ReducerRegistry* registry : registries())
        if (registry->instance_.get() == store) return registry;
    return nullptr;
}

bool ReducerRegistry::isOwn(const Store<StateDict>* store) const {
    return store && instance_ && store == instance_.get();
}

bool ReducerRegistry::install(const std::vector<ReducerPtr<StateDict>>& reducers) {
    // appendReducers and removeReducers already hold this lock when they get here, which works
    // because the mutex is recursive.
    std::lock_guard lock(infoLock_);
    // An empty list is refused, so removing the only installed reducer returns false and leaves it
    // in place. removeAllReducers avoids this by installing the placeholder.
    if (!instance_ || reducers.empty()) return false;
    ReducerPtr<StateDict> root = ReducerHelper::compose(reducers);
    if (!root) return false;
    reducers_ = reducers;
    try {
        instance_->replaceReducer(root);
    } catch (...) {
        QVREDUX_PRINT(QStringLiteral("Failure to replace the reducer!"));
        return false;
    }
    return true;
}

bool ReducerRegistry::replaceReducers(const Store<StateDict>* store,
                                      const std::vector<ReducerPtr<StateDict>>& reducers) {
    if (!isOwn(store)) return refuse();
    return install(reducers);
}

bool ReducerRegistry::appendReducers(const Store<StateDict>* store,
                                     const std::vector<ReducerPtr<StateDict>>& reducers) {
    if (!isOwn(store)) return refuse();
    if (reducers.empty()) return false;
    std::lock_guard lock(infoLock_);
    // The constructor gives the placeholder to the store without recording it in reducers_, so the
    // first append replaces the placeholder. After removeAllReducers it is recorded, and a later
    // append joins it.
    if (!reducers_) return install(reducers);
    std::vector<ReducerPtr<StateDict>> merged = *reducers_;
    QStringList keys;
    for (const ReducerPtr<StateDict>& reducer : merged)
        keys.push_back(reducer->name());
    // With a and b installed, appending b, c, c gives a, b, c: the growing key list filters
    // repeats within the new reducers as well as against the installed ones.
    for (const ReducerPtr<StateDict>& reducer : reducers) {
        if (!reducer || keys.contains(reducer->name()))
            continue; // the reducer registered first keeps its key
        keys.push_back(reducer->name());
        merged.push_back(reducer);
    }
    return install(merged);
}

bool ReducerRegistry::removeReducers(const Store<StateDict>* store, const QStringList& keys) {
    if (!isOwn(store)) return refuse();
    if (keys.isEmpty()) return false;
    std::lock_guard lock(infoLock_);
    if (!reducers_) return false;
    std::vector<ReducerPtr<StateDict>> kept;
    // A reducer without a name cannot be removed by key, even if keys contains an empty string.
    for (const ReducerPtr<StateDict>& reducer : *reducers_)
        if (reducer->name().isEmpty() || !keys.contains(reducer->name())) kept.push_back(reducer);
    return install(kept);
}

bool ReducerRegistry::removeAllReducers(const Store<StateDict>* store) {
    if (!isOwn(store)) return refuse();
    return install({placeholder_()});
}

QStringList ReducerRegistry::installedReducerKeys() {
    std::lock_guard lock(infoLock_);
    QStringList keys;
    if (reducers_)
        for (const ReducerPtr<StateDict>& reducer : *reducers_)
            keys.push_back(reducer->name());
    return keys;
}

namespace detail {

bool replaceReducers(const Store<StateDict>* store, const std::vector<ReducerPtr<StateDict>>& reducers) {
    // A null or unknown store yields no registry, and the call then logs and returns false, as do
    // the three functions below.
    ReducerRegistry* registry = ReducerRegistry::owning(store);
    return registry ? registry->replaceReducers(store, reducers) : refuse();
}

bool appendReducers(const Store<StateDict>* store, const std::vector<ReducerPtr<StateDict>>& reducers) {
    ReducerRegistry* registry = ReducerRegistry::owning(store);
    return registry ? registry->appendReducers(store, reducers) : refuse();
}

bool removeReducers(const Store<StateDict>* store, const QStringList& keys) {
    ReducerRegistry* registry = ReducerRegistry::owning(store);
    return registry ? registry->removeReducers(store, keys) : refuse();
}

bool removeAllReducers(const Store<StateDict>* store) {
    ReducerRegistry* registry = ReducerRegistry::owning(store);
    return registry ? registry->removeAllReducers(store) : refuse();
}

} // namespace detail

// Made once, never destroyed: the shared store lives until the process ends.
ReducerRegistry& QVStore::registry() {
    static ReducerRegistry* const made = new ReducerRegistry(
        QString::fromLatin1(kShortPrefix) + QStringLiteral(".QuvindraDazu.Redux.SerialQueue"),
        [] { return DummyReducer().reducer(); },
        {Thunk::middleware<StateDict>(), Promise().middleware<StateDict>()});
    return *made;
}

StorePtr<StateDict> QVStore::shared() {
    return registry().instance();
}

std::recursive_mutex& QVStore::SharedStoreInfo::InfoLock() {
    return registry().infoLock();
}

const std::shared_ptr<SerialQueue>& QVStore::SharedStoreInfo::queue() {
    return registry().queue();
}

StorePtr<StateDict> QVStore::SharedStoreInfo::instance() {
    return registry().instance();
}

QStringList QVStore::SharedStoreInfo::installedReducerKeys() {
    return registry().installedReducerKeys();
}

ReducerPtr<StateDict> DummyReducer::reducer() const {
    // Passes the state through for every action, including an absent one, so a store can exist
    // before real reducers are installed.
    auto same = [](const std::optional<StateDict>& state, const Action&) { return state; };
    return Reducer<StateDict>::make(QStringLiteral("Dummy"), same, {}, same);
}

ReducerPtr<StateDict> ReducerHelper::combineReducers(const std::vector<ReducerPtr<QVariant>>& reducers) {
    // The reducer list is captured by value, so the combined reducer does not depend on the
    // caller's vector.
    return Reducer<StateDict>::make(QString(), [reducers](const std::optional<StateDict>& state,
                                                          const Action& action) {
        const StateDict incoming = state.value_or(StateDict{});
        // Starts empty, so only keys that have a reducer survive. With reducers a and b, the state
        // {a: 1, b: 2, c: 3} comes out without c.
        StateDict result;
        for (const ReducerPtr<QVariant>& reducer : reducers) {
            if (!reducer) continue;
            const QString& key = reducer->name();
            // Stays empty when the state lacks the key, which lets the reducer tell a missing
            // entry from a stored one and supply a first value.
            std::optional<QVariant> entry;
            if (auto found = incoming.constFind(key); found != incoming.constEnd()) entry = found.value();
            if (std::optional<QVariant> reduced = reducer->reduce(entry, action)) {
                result.insert(key, *reduced);
                continue;
            }
            // A reducer that returns nothing is reported on stdout and its key is left out of the
            // result; the remaining reducers still run.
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
