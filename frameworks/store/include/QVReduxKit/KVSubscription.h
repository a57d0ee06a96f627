#pragma once

#include "QVReduxKit/AnyWrapper.h"
#include "QVReduxKit/Listener.h"
#include "QVReduxKit/Store.h"
#include "QVReduxKit/Support.h"

#include <QString>
#include <QVariant>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace qv::redux {

// The key path of a store's root key-path observer.
inline constexpr char kKeyValueObserversKeyPath[] = "##QVReduxKit-Store-KeyValueObservers##";

// The first component of a key path and the rest joined again with "." (empty without a full stop).
inline std::pair<QString, QString> keyPathTuple(const QString& keyPath) {
    const qsizetype dot = keyPath.indexOf(u'.');
    if (dot < 0) return {keyPath, QString()};
    return {keyPath.left(dot), keyPath.mid(dot + 1)};
}

struct QVKeyPathInfo {
    explicit QVKeyPathInfo(const QString& path) : keyPath(path) {
        std::tie(domainKey, subKeyPath) = keyPathTuple(path);
    }
    QString domainKey;
    QString subKeyPath;
    QString keyPath;
};

// A state in a listener's QVariant, when it is one of type S.
template <class S> std::optional<S> stateFromVariant(const QVariant& value) {
    if (!value.isValid()) return std::nullopt;
    if constexpr (std::is_same_v<S, QVariant>)
        return value;
    else {
        if (value.metaType() != QMetaType::fromType<S>()) return std::nullopt;
        return value.value<S>();
    }
}

// A listener that picks a part of a state of type S. next() ignores anything but two states of type
// S; it hands the picked pair to handle() when one side of it is present, and the whole states to
// handleRootState() when nothing is picked.
template <class S> class QVREDUX_EXPORT StateListenerType : public ListenerType {
public:
    using Pair = std::pair<QVariant, QVariant>;

    virtual std::optional<S> currentState() const = 0;
    virtual std::optional<Pair> pickState(const std::optional<S>& oldState,
                                          const std::optional<S>& newState) = 0;
    virtual void handleRootState(const S& oldState, const S& newState) = 0;
    virtual void handle(const QVariant& oldValue, const QVariant& newValue) = 0;

    void next(const QVariant& oldValue, const QVariant& newValue) override {
        const std::optional<S> oldState = stateFromVariant<S>(oldValue);
        const std::optional<S> newState = stateFromVariant<S>(newValue);
        if (!oldState || !newState) return;
        const std::optional<Pair> picked = pickState(oldState, newState);
        if (!picked) {
            handleRootState(*oldState, *newState);
            return;
        }
        if (picked->first.isValid() || picked->second.isValid()) handle(picked->first, picked->second);
    }
};

// An observer in the small tree hung on a store for key-path subscriptions: the root observer (a
// listener of the store) and one key-path observer per subscription (a listener of the root). A
// key-path observer tells its listeners (old value, new value) when the value at its path appeared,
// disappeared or changed by AnyWrapper's equality. When its last listener leaves, an observer
// detaches from its parent (or store) for good.
//
// Lock order, everywhere: a key-path observer's lock, then the root observer's, then the store's.
// Subscribing nests them in that order; leaving takes them one after the other in that order, never
// holding one while it waits for the next, and ends by taking the store lock once, so that a pass
// calling the listener on another thread has finished when unsubscribe() returns. Notification
// passes run under the store lock and take no observer lock: they read a snapshot of each listener
// table. A listener leaving from inside a pass (its thread holds the store lock) takes no observer
// lock: it is out of the table at once, so the pass calls it no more, and its observers detach on the
// store's dispatch queue right after the pass.
template <class S>
class QVREDUX_EXPORT KVSubscription : public StateListenerType<S>,
                                      public ObservableType,
                                      public std::enable_shared_from_this<KVSubscription<S>> {
    struct Private {};

public:
    using Pair = typename StateListenerType<S>::Pair;

    // Null when the key path is empty or neither a store nor a parent is given.
    static std::shared_ptr<KVSubscription> make(const QString& keyPath, const StorePtr<S>& store,
                                                const std::shared_ptr<KVSubscription>& parent) {
        if (keyPath.isEmpty() || (!store && !parent)) return nullptr;
        return std::make_shared<KVSubscription>(Private{}, keyPath, store, parent);
    }

    KVSubscription(Private, const QString& keyPath, const StorePtr<S>& store,
                   const std::shared_ptr<KVSubscription>& parent)
        : keyPathInfo_(keyPath), store_(store), parent_(parent) {}

    const QVKeyPathInfo& keyPathInfo() const { return keyPathInfo_; }
    bool isKeyValueObserver() const override {
        return !parent_ && keyPathInfo_.keyPath == QLatin1String(kKeyValueObserversKeyPath);
    }

    // Adds a listener. A key-path observer calls it at once, on this thread, with (absent, the
    // current value at its path). Null when this observer has already detached.
    UnsubscriberPtr subscribe(const ListenerPtr& listener) override {
        if (!listener) return nullptr;
        std::lock_guard lock(lock_);
        if (detached_) return nullptr;
        // The listener is in the table before the current state is read: a change whose pass
        // missed it is already in that state, so no change is lost.
        const std::uint64_t id = idGenerator_.generate();
        {
            std::lock_guard table(tableMutex_);
            kvListeners_.emplace(id, listener);
        }
        if (std::optional<Pair> picked = pickState(std::nullopt, currentState()))
            listener->next(picked->first, picked->second);
        std::shared_ptr<KVSubscription> self = this->shared_from_this();
        return std::make_shared<Unsubscriber>([self, id] { self->leave(id); });
    }

    void trySubscribeSelf() {
        std::lock_guard lock(lock_);
        if (unsubscriber_ || detached_) return;
        if (parent_)
            unsubscriber_ = parent_->subscribe(this->shared_from_this());
        else if (StorePtr<S> store = store_.lock())
            unsubscriber_ =
                store->subscribe(std::static_pointer_cast<ListenerType>(this->shared_from_this()));
    }

    // Detaches this observer from its parent (or store) for good when it has no listener left.
    void tryUnsubscribeSelf() {
        UnsubscriberPtr unsubscriber;
        {
            std::lock_guard lock(lock_);
            {
                std::lock_guard table(tableMutex_);
                if (!kvListeners_.empty()) return;
            }
            unsubscriber = std::move(unsubscriber_);
            unsubscriber_.reset();
            if (unsubscriber) detached_ = true;
        }
        // Called without this observer's lock: the parent's and the store's come after it.
        if (unsubscriber) unsubscriber->unsubscribe();
    }

    bool isAttached() const {
        std::lock_guard lock(lock_);
        return unsubscriber_ != nullptr;
    }
    bool isDetached() const { return detached_; }
    std::size_t listenerCount() const {
        std::lock_guard table(tableMutex_);
        return kvListeners_.size();
    }

    std::optional<S> currentState() const override {
        StorePtr<S> store = owningStore();
        return store ? store->currentState() : std::nullopt;
    }

    std::optional<Pair> pickState(const std::optional<S>& oldState,
                                  const std::optional<S>& newState) override {
        if (isKeyValueObserver()) return std::nullopt;
        if (!newState) {
            QVREDUX_PRINT(QStringLiteral("Param Error! Current State is nil."));
            return std::nullopt;
        }
        const QString& path = keyPathInfo_.keyPath;
        const std::optional<AnyWrapper> newValue = AnyWrapper(stateToVariant(newState)).get(path);
        if (!oldState) return Pair(QVariant(), plainValue(newValue));
        const std::optional<AnyWrapper> oldValue = AnyWrapper(stateToVariant(oldState)).get(path);
        if (!oldValue && !newValue) return Pair();
        if (oldValue && newValue && *oldValue == *newValue) return Pair();
        return Pair(plainValue(oldValue), plainValue(newValue));
    }

    void handleRootState(const S& oldState, const S& newState) override {
        notifyAll(stateToVariant(std::optional<S>(oldState)), stateToVariant(std::optional<S>(newState)));
    }

    void handle(const QVariant& oldValue, const QVariant& newValue) override {
        notifyAll(oldValue, newValue);
    }

private:
    void eraseListener(std::uint64_t id) {
        std::lock_guard table(tableMutex_);
        kvListeners_.erase(id);
    }

    void leave(std::uint64_t id) {
        StorePtr<S> store = owningStore();
        if (store && store->storeLock().isHeldByCurrentThread()) {
            eraseListener(id);
            std::shared_ptr<KVSubscription> self = this->shared_from_this();
            store->dispatchQueue()->async([self] { self->tryUnsubscribeSelf(); });
            return;
        }
        {
            std::lock_guard lock(lock_);
            eraseListener(id);
        }
        tryUnsubscribeSelf();
        // Passes run under the store lock: once it has been ours, none is calling this listener,
        // and none will again, so the listener may be destroyed when this returns.
        if (store) std::lock_guard wait(store->storeLock());
    }

    StorePtr<S> owningStore() const {
        if (StorePtr<S> store = store_.lock()) return store;
        return parent_ ? parent_->owningStore() : nullptr;
    }

    // Calls the listeners of a snapshot of the table, skipping any that left meanwhile (from inside
    // an earlier listener of this pass).
    void notifyAll(const QVariant& oldValue, const QVariant& newValue) {
        std::vector<std::pair<std::uint64_t, ListenerPtr>> listeners;
        {
            std::lock_guard table(tableMutex_);
            listeners.assign(kvListeners_.begin(), kvListeners_.end());
        }
        for (const auto& [id, listener] : listeners) {
            {
                std::lock_guard table(tableMutex_);
                if (!kvListeners_.count(id)) continue;
            }
            try {
                listener->next(oldValue, newValue);
            } catch (...) {
                QVREDUX_PRINT(QStringLiteral("A listener failed."));
            }
        }
    }

    mutable std::recursive_mutex lock_; // the observer's own subscription and its listener ids
    NumKeyGenerator idGenerator_{0};
    QVKeyPathInfo keyPathInfo_;
    UnsubscriberPtr unsubscriber_;
    std::atomic<bool> detached_{false};
    mutable std::mutex tableMutex_; // leaf lock: guards kvListeners_, never held while calling out
    std::map<std::uint64_t, ListenerPtr> kvListeners_;
    std::weak_ptr<Store<S>> store_; // root observer only; listeners do not own their store
    std::shared_ptr<KVSubscription> parent_;
};

namespace detail {
// The root observer registered on the store, or a new one subscribed to it.
template <class S> std::shared_ptr<KVSubscription<S>> findOrMakeRoot(Store<S>& store) {
    for (const ListenerPtr& listener : store.listeners()) {
        if (!listener->isKeyValueObserver()) continue;
        if (auto root = std::dynamic_pointer_cast<KVSubscription<S>>(listener); root && !root->isDetached())
            return root;
    }
    // Made without the store lock (the lock order is observer, then store). Two threads racing here
    // may each register a root; both work, and later subscriptions use the first.
    auto root = KVSubscription<S>::make(QString::fromLatin1(kKeyValueObserversKeyPath),
                                        store.shared_from_this(), nullptr);
    root->trySubscribeSelf();
    return root;
}
} // namespace detail

template <class S> UnsubscriberPtr Store<S>::subscribe(const ListenerPtr& listener, const QString& keyPath) {
    if (keyPath.isEmpty() || !listener) return nullptr;
    // A root found here may detach before the new observer reaches it; then look again.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::shared_ptr<KVSubscription<S>> root = detail::findOrMakeRoot(*this);
        auto observer = KVSubscription<S>::make(keyPath, nullptr, root);
        if (!observer) return nullptr;
        observer->trySubscribeSelf();
        if (!observer->isAttached()) continue;
        return observer->subscribe(listener);
    }
    return nullptr;
}

template <class S> std::shared_ptr<ObservableType> Store<S>::asObservable() {
    return detail::findOrMakeRoot(*this);
}

} // namespace qv::redux
