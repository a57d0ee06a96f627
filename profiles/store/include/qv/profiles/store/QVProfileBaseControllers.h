#pragma once

// The bases of the controllers that follow the profile windows' store. They own the subscription:
// subscribed from the load of their view or window, switched off and on while it stays open
// (removeReduxListener / addReduxListener), unsubscribed when they go away. Subclasses pick the part
// of the tree they watch (pickState) and react in two steps: handleChange() on the store's notification
// thread, then, by default, updateOnMain() on the GUI thread. After removeReduxListener() or the
// controller's deletion neither is called again, also for a change already on its way.

#include "qv/profiles/store/ProfileStore.h"

#include "QVReduxKit/ReduxViewController.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>
#include <mutex>

namespace qv::profiles {

// The GUI steps of the changes a controller heard: kept under a lock until its GUI thread runs them,
// and dropped there when the subscription that heard them is no longer the current one.
class ProfileGuiStep {
public:
    // A new subscription begins / the current one ends.
    void begin();
    void end();
    // Keeps `step` and asks `owner` (through its runGuiSteps()) to run it on its thread.
    void post(QObject* owner, std::function<void()> step);
    // The owner's thread: runs the steps of the current subscription.
    void run();

private:
    std::mutex mutex_;
    quint64 generation_ = 0;
    QList<std::pair<quint64, std::function<void()>>> steps_;
};

class QVProfileBaseViewController : public qv::redux::QVReduxViewController {
    Q_OBJECT
public:
    explicit QVProfileBaseViewController(QWidget* parent = nullptr);
    ~QVProfileBaseViewController() override;

    bool isLoaded() const { return isLoaded_; }
    bool isSubscribed() const { return unSubscriber != nullptr; }
    // Subscribes once the view has loaded, when not subscribed yet.
    virtual void addReduxListener();
    // Unsubscribes, once the view has loaded.
    virtual void removeReduxListener();
    // The store's notification thread: hands the picked values to updateOnMain().
    void handleChange(const QVariant& oldValue, const QVariant& newValue) override;

    // The GUI thread: runs the steps posted by handleChange().
    Q_INVOKABLE void runGuiSteps() { gui_.run(); }

protected:
    void viewDidLoad() override;
    qv::redux::StorePtr<StateDict> reduxStore() const override { return ProfileStore::shared(); }
    virtual void updateOnMain(const QVariant& /*oldValue*/, const QVariant& /*newValue*/) {}

private:
    void subscribe();
    bool isLoaded_ = false;
    ProfileGuiStep gui_;
};

class QVProfileBaseWindowController : public QObject {
    Q_OBJECT
public:
    explicit QVProfileBaseWindowController(QObject* parent = nullptr);
    ~QVProfileBaseWindowController() override;

    // The controller's window, or null.
    virtual QWidget* window() const { return nullptr; }
    bool isSubscribed() const { return unSubscriber_ != nullptr; }

    virtual std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState);
    // The store's notification thread: hands the picked values to updateOnMain().
    virtual void handleChange(const QVariant& oldValue, const QVariant& newValue);

    // Sendable by name to any window controller.
    Q_INVOKABLE virtual void windowDidLoad();
    Q_INVOKABLE virtual void addReduxListener();
    Q_INVOKABLE virtual void removeReduxListener();
    // The close button is off while a sheet is shown on the window.
    Q_INVOKABLE virtual void windowWillBeginSheet();
    Q_INVOKABLE virtual void windowDidEndSheet();
    // The GUI thread: runs the steps posted by handleChange().
    Q_INVOKABLE void runGuiSteps() { gui_.run(); }

protected:
    virtual void updateOnMain(const QVariant& /*oldValue*/, const QVariant& /*newValue*/) {}

private:
    void subscribe();
    void setCloseButton(bool enabled);
    qv::redux::UnsubscriberPtr unSubscriber_;
    ProfileGuiStep gui_;
};

} // namespace qv::profiles
