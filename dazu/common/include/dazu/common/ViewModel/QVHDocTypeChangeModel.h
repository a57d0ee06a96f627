#pragma once

// Copies the counts of a running document-type change from the store's "DocTypeChangeProgressInfo"
// slice into the shared progress sheet, while the sheet shows a document-type change. Subscribed
// from its creation until it is released. The store calls it on its own queue; the sheet takes the
// counts over to the GUI thread itself.

#include "QVReduxKit/Listener.h"
#include "QVReduxKit/Store.h"

#include <QVariant>

#include <optional>
#include <utility>

namespace qv::dazu {

class QVHDocTypeChangeModel {
public:
    // Subscribes to the shared store (nothing when there is none).
    QVHDocTypeChangeModel();
    // Subscribes to `store`; a null store leaves the model unsubscribed.
    explicit QVHDocTypeChangeModel(const redux::StorePtr<redux::StateDict>& store);
    ~QVHDocTypeChangeModel();
    QVHDocTypeChangeModel(const QVHDocTypeChangeModel&) = delete;
    QVHDocTypeChangeModel& operator=(const QVHDocTypeChangeModel&) = delete;

    // The slice's old and new values from the old and new store states, while the sheet shows a
    // document-type change; none otherwise.
    static std::optional<std::pair<QVariant, QVariant>> pickState(const QVariant& oldState,
                                                                  const QVariant& newState);
    static void handleChange(const QVariant& oldValue, const QVariant& newValue);

    bool isSubscribed() const { return unSubscriber != nullptr; }

private:
    redux::UnsubscriberPtr unSubscriber;
};

} // namespace qv::dazu
