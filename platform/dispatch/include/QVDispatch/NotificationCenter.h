#pragma once

#include "QVDispatch/Export.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qv {

struct Notification {
    QString name;
    const void* sender = nullptr;
    QVariantMap userInfo;
};

using ObserverToken = std::uint64_t;

// In-process notification centre. Delivery is synchronous on the posting thread, to the observers
// of that name (and sender, unless they observe any sender) in the order they were added. An
// observer may add or remove observers, or post, from inside its callback.
class QV_DISPATCH_EXPORT NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // An empty name observes every notification; a null sender observes every sender.
    ObserverToken addObserver(const QString& name, const void* sender, Callback callback);
    void removeObserver(ObserverToken token);
    void post(const QString& name, const void* sender = nullptr, const QVariantMap& userInfo = {});

private:
    struct Entry {
        ObserverToken token;
        QString name;
        const void* sender;
        std::shared_ptr<Callback> callback;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
    ObserverToken next_ = 1;
};

} // namespace qv
