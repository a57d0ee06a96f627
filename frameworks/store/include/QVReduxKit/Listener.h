#pragma once

#include "QVReduxKit/Export.h"

#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace qv::redux {

// Hears of every change of what it subscribed to: the previous and the new value, each invalid when
// absent.
class QVREDUX_EXPORT ListenerType {
public:
    virtual ~ListenerType();
    virtual void next(const QVariant& oldValue, const QVariant& newValue) = 0;
    // True only for the root key-path observer of a store.
    virtual bool isKeyValueObserver() const { return false; }
};

using ListenerPtr = std::shared_ptr<ListenerType>;

class QVREDUX_EXPORT UnsubscriberType {
public:
    virtual ~UnsubscriberType();
    virtual void unsubscribe() = 0;
};

using UnsubscriberPtr = std::shared_ptr<UnsubscriberType>;

// Runs its callback on unsubscribe(); the callback itself makes a second call harmless.
class QVREDUX_EXPORT Unsubscriber : public UnsubscriberType {
public:
    explicit Unsubscriber(std::function<void()> unsubscriber) : unsubscriber_(std::move(unsubscriber)) {}
    void unsubscribe() override;

private:
    std::function<void()> unsubscriber_;
};

// Something a listener can subscribe to.
class QVREDUX_EXPORT ObservableType {
public:
    virtual ~ObservableType();
    virtual UnsubscriberPtr subscribe(const ListenerPtr& listener) = 0;
};

// A listener made of a handler and an optional selector. With a selector, the handler gets what the
// selector picks from (old, new), and nothing when it picks nothing.
class QVREDUX_EXPORT AnonymousListener : public ListenerType {
public:
    using Handler = std::function<void(const QVariant& oldValue, const QVariant& newValue)>;
    using Selector = std::function<std::optional<std::pair<QVariant, QVariant>>(const QVariant& oldValue,
                                                                                const QVariant& newValue)>;

    explicit AnonymousListener(Handler handler, Selector selector = {})
        : handler_(std::move(handler)), selector_(std::move(selector)) {}
    void next(const QVariant& oldValue, const QVariant& newValue) override;

private:
    Handler handler_;
    Selector selector_;
};

inline ListenerPtr makeListener(AnonymousListener::Handler handler,
                                AnonymousListener::Selector selector = {}) {
    return std::make_shared<AnonymousListener>(std::move(handler), std::move(selector));
}

} // namespace qv::redux
