#pragma once

#include "QVReduxKit/QVReduxKit.h"

#include <QVariant>

#include <mutex>
#include <vector>

namespace qvtest {

using namespace qv::redux;

// Waits until everything queued on the store's dispatch queue (and the notifications it caused) ran.
template <class S> void drain(const StorePtr<S>& store) {
    store->dispatchQueue()->sync([] {});
}

// Records what a listener heard, from any thread.
struct Recorder {
    std::mutex mutex;
    std::vector<std::pair<QVariant, QVariant>> calls;

    ListenerPtr listener() {
        return makeListener([this](const QVariant& o, const QVariant& n) {
            std::lock_guard lock(mutex);
            calls.emplace_back(o, n);
        });
    }
    std::vector<std::pair<QVariant, QVariant>> taken() {
        std::lock_guard lock(mutex);
        return calls;
    }
};

inline QVariant absent() {
    return QVariant();
}

} // namespace qvtest
