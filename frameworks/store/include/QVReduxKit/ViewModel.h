#pragma once

#include "QVReduxKit/AnyWrapper.h"
#include "QVReduxKit/KVSubscription.h"
#include "QVReduxKit/Listener.h"
#include "QVReduxKit/Store.h"

#include "QVDispatch/SerialQueue.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace qv::redux {

// Something that binds itself to a store.
template <class S> class QVStoreConnectable {
public:
    using StoreStateType = S;
    using StateHandler = std::function<void(const QVariantMap& props)>;
    // Property name → key path of its value in the state.
    using KeyPathMap = QMap<QString, QString>;

    virtual ~QVStoreConnectable() = default;
    virtual void connect(const StorePtr<S>& store, const KeyPathMap& mapKeyPathToProps,
                         StateHandler stateHandler) = 0;
    virtual void unConnectFromStore() = 0;
};

// A view model that follows the key paths of its map and hands the state callback, on the main
// thread, a dictionary of the mapped values (name → value) whenever one of them changes.
//
// The first callback comes from connect() itself: directly when connect() runs on the main thread.
// Every later one is queued on the main queue with a snapshot of the values, so the store's
// notification step never waits for the main thread (which may itself be waiting for the store's
// lock to subscribe). Callbacks still queued when the view model disconnects are dropped. Without a
// main event loop the callback runs on the notifying thread.
//
// The callback gets the mapped entries present in both the old and the new state. An entry that
// first appears with a reduction is handed on with the next reduction that finds it in both.
template <class S> class QVKVSViewModel : public QVStoreConnectable<S> {
public:
    using typename QVStoreConnectable<S>::StateHandler;
    using typename QVStoreConnectable<S>::KeyPathMap;

    QVKVSViewModel() = default;
    ~QVKVSViewModel() override { unConnectFromStore(); }
    QVKVSViewModel(const QVKVSViewModel&) = delete;
    QVKVSViewModel& operator=(const QVKVSViewModel&) = delete;

    // An empty map changes nothing (an earlier connection stays); otherwise replaces any earlier
    // connection.
    void connect(const StorePtr<S>& store, const KeyPathMap& mapKeyPathToProps,
                 StateHandler stateHandler) override {
        if (mapKeyPathToProps.isEmpty() || !store) return;
        std::lock_guard lock(lock_);
        unConnectFromStore();
        mapKeyPathToProps_ = mapKeyPathToProps;
        auto live = std::make_shared<std::atomic<bool>>(true);
        live_ = live;
        const KeyPathMap map = mapKeyPathToProps;
        auto selector = [map](const QVariant& oldValue,
                              const QVariant& newValue) -> std::optional<std::pair<QVariant, QVariant>> {
            return selectProps(map, oldValue, newValue);
        };
        auto handler = [live, stateHandler](const QVariant&, const QVariant& newProps) {
            if (newProps.metaType() != QMetaType::fromType<QVariantMap>() || !stateHandler) return;
            const QVariantMap props = newProps.toMap();
            if (isMainThread()) {
                if (*live) stateHandler(props);
                return;
            }
            const bool queued = mainQueueAsync([live, stateHandler, props] {
                if (*live) stateHandler(props);
            });
            if (!queued && *live) stateHandler(props);
        };
        unSubscriber_ = store->subscribe(makeListener(handler, selector));
    }

    void unConnectFromStore() override {
        std::lock_guard lock(lock_);
        mapKeyPathToProps_.reset();
        if (live_) {
            *live_ = false;
            live_.reset();
        }
        if (UnsubscriberPtr unsubscriber = std::move(unSubscriber_)) {
            unSubscriber_.reset();
            unsubscriber->unsubscribe();
        }
    }

    bool isConnected() const {
        std::lock_guard lock(lock_);
        return mapKeyPathToProps_.has_value();
    }

private:
    static std::optional<std::pair<QVariant, QVariant>>
    selectProps(const KeyPathMap& map, const QVariant& oldValue, const QVariant& newValue) {
        bool changed = false;
        QVariantMap oldProps;
        QVariantMap newProps;
        const bool oldIsState = stateFromVariant<S>(oldValue).has_value();
        const bool newIsState = stateFromVariant<S>(newValue).has_value();
        const AnyWrapper oldTree(oldValue);
        const AnyWrapper newTree(newValue);
        if (oldIsState && newIsState) {
            for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
                const std::optional<AnyWrapper> o = oldTree.get(it.value());
                const std::optional<AnyWrapper> n = newTree.get(it.value());
                if (!o || !n) continue;
                if (!(*o == *n)) changed = true;
                oldProps.insert(it.key(), o->value());
                newProps.insert(it.key(), n->value());
            }
        } else if (newIsState) {
            for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
                if (const std::optional<AnyWrapper> n = newTree.get(it.value())) {
                    changed = true;
                    newProps.insert(it.key(), n->value());
                }
            }
        }
        if (!changed) return std::nullopt;
        return std::pair<QVariant, QVariant>(oldProps, newProps);
    }

    mutable std::recursive_mutex lock_;
    UnsubscriberPtr unSubscriber_;
    std::optional<KeyPathMap> mapKeyPathToProps_;
    std::shared_ptr<std::atomic<bool>> live_;
};

} // namespace qv::redux
