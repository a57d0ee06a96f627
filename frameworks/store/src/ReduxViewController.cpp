/*
 * Connects a QWidget to the shared store. The first show event runs viewDidLoad, which subscribes
 * callbacks that forward each pair of old and new states to pickState and handleChange. The handle
 * for that subscription is kept in unSubscriber, and both the destructor and a repeated
 * viewDidLoad end the subscription through it.
 */
#include "QVReduxKit/ReduxViewController.h"

#include "QVReduxKit/SharedStore.h"

namespace qv::redux {

QVReduxViewController::QVReduxViewController(QWidget* parent) : QWidget(parent) {}

QVReduxViewController::~QVReduxViewController() {
    unsubscribeFromStore();
}

void QVReduxViewController::loadViewIfNeeded() {
    if (viewLoaded_) return;
    // Set before the call, so a viewDidLoad that calls loadViewIfNeeded again returns at once
    // instead of recursing.
    viewLoaded_ = true;
    viewDidLoad();
}

StorePtr<StateDict> QVReduxViewController::reduxStore() const {
    return QVStore::shared();
}

void QVReduxViewController::viewDidLoad() {
    StorePtr<StateDict> store = reduxStore();
    if (!store) return;
    unsubscribeFromStore();
    // The store calls no listener after unsubscribe() has returned, so the raw pointer is safe as
    // long as the destructor unsubscribes.
    QVReduxViewController* self = this;
    unSubscriber = store->subscribe(makeListener(
        [self](const QVariant& oldState, const QVariant& newState) {
            self->handleChange(oldState, newState);
        },
        [self](const QVariant& oldState, const QVariant& newState)
            -> std::optional<std::pair<QVariant, QVariant>> { return self->pickState(oldState, newState); }));
}

void QVReduxViewController::showEvent(QShowEvent* event) {
    loadViewIfNeeded();
    QWidget::showEvent(event);
}

void QVReduxViewController::unsubscribeFromStore() {
    // Moving the handle out first empties the member, so a second call finds nothing and does not
    // unsubscribe twice.
    if (UnsubscriberPtr unsubscriber = std::move(unSubscriber)) {
        unSubscriber.reset();
        unsubscriber->unsubscribe();
    }
}

std::pair<QVariant, QVariant> QVReduxViewController::pickState(const QVariant& oldState,
                                                               const QVariant& newState) {
    return {oldState, newState};
}

void QVReduxViewController::handleChange(const QVariant&, const QVariant&) {
    QVREDUX_PRINT(QStringLiteral("should be implemented"));
}

} // namespace qv::redux
