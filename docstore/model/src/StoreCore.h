#pragma once

#include "Sqlite.h"

#include <atomic>
#include <functional>
#include <memory>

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
};

} // namespace qv::db::detail
