#pragma once

// Hands the registration engine's cancel-finished broadcast from the bus thread to a window
// controller on the GUI thread. The bus thread only takes a lock and posts a call by name; the
// controller reads the news under the same lock, so nothing passes through the posted event itself.

#include "dazu/QVCommunicationClient.h"

#include <QMetaObject>
#include <QObject>

#include <memory>
#include <mutex>

namespace qv::preferences {

class CancelFinishRelay {
public:
    // `target` gets `slot` (an invokable without arguments) called on its thread after each broadcast.
    CancelFinishRelay(QObject* target, const char* slot) : state_(std::make_shared<State>()) {
        state_->target = target;
        state_->slot = slot;
    }
    ~CancelFinishRelay() {
        std::lock_guard lock(state_->mutex);
        state_->target = nullptr;
    }
    CancelFinishRelay(const CancelFinishRelay&) = delete;
    CancelFinishRelay& operator=(const CancelFinishRelay&) = delete;

    // Registers the handler; a later registration replaces it.
    void registerHandler() {
        qv::dazu::qvCommunicateClient().registerCancelFinishNotifacation(
            [state = state_](const QVariantMap&) {
                std::lock_guard lock(state->mutex);
                state->pending = true;
                if (state->target)
                    QMetaObject::invokeMethod(state->target, state->slot, Qt::QueuedConnection);
            });
    }
    // The GUI thread: whether a broadcast came since the last call.
    bool take() {
        std::lock_guard lock(state_->mutex);
        return std::exchange(state_->pending, false);
    }

private:
    struct State {
        std::mutex mutex;
        QObject* target = nullptr;
        const char* slot = nullptr;
        bool pending = false;
    };
    std::shared_ptr<State> state_;
};

} // namespace qv::preferences
