#pragma once
// What the engine would send, caught in place of the bus for the length of a test.
#include "NotificationController.h"

#include <QString>
#include <QVariantMap>

#include <mutex>
#include <vector>

namespace qv::reg::testing {

struct Sent {
    QString target;
    QVariantMap message;
};

class Outbox {
public:
    Outbox() {
        NotificationController::setSender([this](const QString& t, const QVariantMap& m) {
            std::lock_guard lock(mutex_);
            sent_.push_back({t, m});
        });
    }
    ~Outbox() { NotificationController::setSender({}); }
    // Everything sent so far, emptied.
    std::vector<Sent> take() {
        NotificationController::flush();
        std::lock_guard lock(mutex_);
        return std::exchange(sent_, {});
    }
    // Everything sent so far, kept.
    std::vector<QVariantMap> messages() {
        NotificationController::flush();
        std::lock_guard lock(mutex_);
        std::vector<QVariantMap> out;
        for (const Sent& s : sent_)
            out.push_back(s.message);
        return out;
    }
    std::vector<QVariantMap> withAction(const QString& action) {
        std::vector<QVariantMap> out;
        for (const QVariantMap& m : messages())
            if (m.value("ACTION") == action) out.push_back(m);
        return out;
    }
    // The messages of the action that are no progress messages.
    std::vector<QVariantMap> replies(const QString& action) {
        std::vector<QVariantMap> out;
        for (const QVariantMap& m : withAction(action))
            if (!m.contains("COMPLETE_COUNT")) out.push_back(m);
        return out;
    }

private:
    std::mutex mutex_;
    std::vector<Sent> sent_;
};

} // namespace qv::reg::testing
