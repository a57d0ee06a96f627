#include "QVDispatch/NotificationCenter.h"

#include <algorithm>

namespace qv {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

ObserverToken NotificationCenter::addObserver(const QString& name, const void* sender, Callback callback) {
    std::lock_guard lock(mutex_);
    const ObserverToken token = next_++;
    entries_.push_back({token, name, sender, std::make_shared<Callback>(std::move(callback))});
    return token;
}

void NotificationCenter::removeObserver(ObserverToken token) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
}

void NotificationCenter::post(const QString& name, const void* sender, const QVariantMap& userInfo) {
    // Take a snapshot so callbacks run without the lock held and may change the observer list.
    std::vector<std::pair<ObserverToken, std::shared_ptr<Callback>>> targets;
    {
        std::lock_guard lock(mutex_);
        for (const Entry& e : entries_) {
            if ((e.name.isEmpty() || e.name == name) && (!e.sender || e.sender == sender))
                targets.emplace_back(e.token, e.callback);
        }
    }
    const Notification note{name, sender, userInfo};
    for (auto& [token, callback] : targets) {
        bool stillObserving;
        {
            std::lock_guard lock(mutex_);
            stillObserving = std::any_of(entries_.begin(), entries_.end(),
                                         [t = token](const Entry& e) { return e.token == t; });
        }
        if (stillObserving && *callback) (*callback)(note);
    }
}

} // namespace qv
