#pragma once

#include "Sqlite.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace qv::db {
class ObjectContext;
}

namespace qv::db::detail {

// What the stack and its contexts share: the file, its connections and the store's identity.
class StoreCore {
public:
    explicit StoreCore(QString p) : path(p), readers(p) {}

    QString path;
    QString uuid;
    std::unique_ptr<Connection> writer;
    ReaderPool readers;
    std::function<bool(const QString&)> writableCheck;
    // Bumped after every commit that wrote something; reading contexts refresh when it moved.
    std::atomic<quint64> generation{0};

    using Key = std::pair<int, qint64>; // root entity, primary key
    // Records a commit's updated and deleted rows.
    void recordCommit(std::vector<Key> keys) {
        std::lock_guard lock(logMutex_);
        const quint64 g = generation.load() + 1;
        log_.push_back({g, std::move(keys)});
        if (log_.size() > kMaxLog) log_.pop_front();
        generation.store(g);
    }
    // The rows changed by the commits after `since`; nullopt when the log no longer reaches back.
    std::optional<std::vector<Key>> changesSince(quint64 since) {
        std::lock_guard lock(logMutex_);
        if (!log_.empty() && log_.front().first > since + 1) return std::nullopt;
        std::vector<Key> out;
        for (const auto& [g, keys] : log_)
            if (g > since) out.insert(out.end(), keys.begin(), keys.end());
        return out;
    }

private:
    static constexpr size_t kMaxLog = 512;
    std::mutex logMutex_;
    std::deque<std::pair<quint64, std::vector<Key>>> log_;
};

} // namespace qv::db::detail
