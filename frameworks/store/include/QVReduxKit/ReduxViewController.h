#pragma once

#include "QVReduxKit/Export.h"
#include "QVReduxKit/Listener.h"
#include "QVReduxKit/Store.h"

#include <QVariant>
#include <QWidget>

#include <utility>

namespace qv::redux {

// The base of widgets that follow the shared store. When the view loads (first shown, or
// loadViewIfNeeded()), viewDidLoad() subscribes to the whole shared state: handleChange() runs at
// once with (absent, current state), inside viewDidLoad(), and then after every reduction, on the
// store's notification thread, not the GUI thread. Overrides that touch widgets must get to the GUI
// thread themselves, asynchronously (QMetaObject::invokeMethod with a queued call): the store waits
// for handleChange() to return, and the GUI thread may be waiting for the store.
//
// Destruction unsubscribes; a subclass whose handleChange() uses its own members calls
// unsubscribeFromStore() first thing in its destructor.
class QVREDUX_EXPORT QVReduxViewController : public QWidget {
    Q_OBJECT

public:
    explicit QVReduxViewController(QWidget* parent = nullptr);
    ~QVReduxViewController() override;

    void loadViewIfNeeded();
    bool isViewLoaded() const { return viewLoaded_; }

    virtual std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState);
    virtual void handleChange(const QVariant& oldState, const QVariant& newState);

protected:
    // Subscribes to the store (when there is one). Overrides call the base first.
    virtual void viewDidLoad();
    // The store followed: the shared store unless a subclass follows another.
    virtual StorePtr<StateDict> reduxStore() const;
    void showEvent(QShowEvent* event) override;
    void unsubscribeFromStore();

    UnsubscriberPtr unSubscriber;

private:
    bool viewLoaded_ = false;
};

} // namespace qv::redux
