/*
 * Carries store changes to view and window controllers through the Qt event queue. A store
 * listener calls handleChange(), which puts a closure for updateOnMain() into a ProfileGuiStep and
 * queues a call to runGuiSteps; run() then executes the closures later, outside the store's
 * notification. Each subscription starts a new generation, and closures stamped with an older one
 * are dropped. For this, begin() has to come before the store can call the listener.
 */
#include "qv/profiles/store/QVProfileBaseControllers.h"

#include <QMetaObject>
#include <QWidget>

namespace qv::profiles {

// The new generation also reaches closures that run() has already taken out of steps_, which
// clearing the list alone would miss.
void ProfileGuiStep::begin() {
    std::lock_guard lock(mutex_);
    ++generation_;
    steps_.clear();
}

void ProfileGuiStep::end() {
    begin();
}

void ProfileGuiStep::post(QObject* owner, std::function<void()> step) {
    if (!owner) return;
    {
        std::lock_guard lock(mutex_);
        steps_.append({generation_, std::move(step)});
    }
    // Nothing but the method's name goes through the event queue; a deleted owner's call is dropped.
    QMetaObject::invokeMethod(owner, "runGuiSteps", Qt::QueuedConnection);
}

// Swapping the list out lets the steps run without the mutex held, so a step may itself call
// post() or end(). When several posts are pending, the first run takes all of their closures and
// the later runs find an empty list.
void ProfileGuiStep::run() {
    QList<std::pair<quint64, std::function<void()>>> taken;
    quint64 current = 0;
    {
        std::lock_guard lock(mutex_);
        taken.swap(steps_);
        current = generation_;
    }
    for (const auto& [generation, step] : taken) {
        if (generation != current) continue;
        step();
        std::lock_guard lock(mutex_);
        if (generation_ != current) return; // the step stopped the listening
    }
}

// ---- view controller ----

QVProfileBaseViewController::QVProfileBaseViewController(QWidget* parent) : QVReduxViewController(parent) {}

QVProfileBaseViewController::~QVProfileBaseViewController() {
    gui_.end();
    unsubscribeFromStore();
}

void QVProfileBaseViewController::subscribe() {
    if (unSubscriber || !reduxStore()) return;
    // begin() goes first because it clears the list: after the subscription it would throw away a
    // change already posted.
    gui_.begin();
    QVReduxViewController::viewDidLoad();
}

void QVProfileBaseViewController::viewDidLoad() {
    subscribe();
    // Set even when there was no store to subscribe to, so a later addReduxListener() can try
    // again.
    isLoaded_ = true;
}

void QVProfileBaseViewController::addReduxListener() {
    if (isLoaded_) subscribe();
}

void QVProfileBaseViewController::removeReduxListener() {
    if (!isLoaded_) return;
    gui_.end();
    unsubscribeFromStore();
}

void QVProfileBaseViewController::handleChange(const QVariant& oldValue, const QVariant& newValue) {
    gui_.post(this, [this, oldValue, newValue] { updateOnMain(oldValue, newValue); });
}

// ---- window controller ----

QVProfileBaseWindowController::QVProfileBaseWindowController(QObject* parent) : QObject(parent) {}

QVProfileBaseWindowController::~QVProfileBaseWindowController() {
    gui_.end();
    if (auto unsubscriber = std::move(unSubscriber_)) unsubscriber->unsubscribe();
}

// Passes both states on whole. The listener wraps the returned pair in an optional, which is
// therefore always set.
std::pair<QVariant, QVariant> QVProfileBaseWindowController::pickState(const QVariant& oldState,
                                                                       const QVariant& newState) {
    return {oldState, newState};
}

void QVProfileBaseWindowController::handleChange(const QVariant& oldValue, const QVariant& newValue) {
    gui_.post(this, [this, oldValue, newValue] { updateOnMain(oldValue, newValue); });
}

void QVProfileBaseWindowController::subscribe() {
    const auto store = ProfileStore::shared();
    if (!store || unSubscriber_) return;
    gui_.begin();
    // The store calls no listener after unsubscribe() has returned, and the destructor unsubscribes.
    QVProfileBaseWindowController* self = this;
    unSubscriber_ = store->subscribe(qv::redux::makeListener(
        [self](const QVariant& oldValue, const QVariant& newValue) {
            self->handleChange(oldValue, newValue);
        },
        [self](const QVariant& oldState, const QVariant& newState)
            -> std::optional<std::pair<QVariant, QVariant>> { return self->pickState(oldState, newState); }));
}

void QVProfileBaseWindowController::windowDidLoad() {
    subscribe();
}

void QVProfileBaseWindowController::addReduxListener() {
    subscribe();
}

void QVProfileBaseWindowController::removeReduxListener() {
    gui_.end();
    // The member is emptied before unsubscribe() runs, so a nested call finds nothing left to
    // release.
    if (auto unsubscriber = std::move(unSubscriber_)) {
        unSubscriber_.reset();
        unsubscriber->unsubscribe();
    }
}

void QVProfileBaseWindowController::setCloseButton(bool enabled) {
    QWidget* w = window();
    if (!w || w->windowFlags().testFlag(Qt::WindowCloseButtonHint) == enabled) return;
    // Read before the flag changes, so that a window that was hidden stays hidden.
    const bool shown = w->isVisible();
    w->setWindowFlag(Qt::WindowCloseButtonHint, enabled);
    if (shown) w->show(); // changing the flags hides a shown window
}

void QVProfileBaseWindowController::windowWillBeginSheet() {
    setCloseButton(false);
}

void QVProfileBaseWindowController::windowDidEndSheet() {
    setCloseButton(true);
}

} // namespace qv::profiles
