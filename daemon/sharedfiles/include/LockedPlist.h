#pragma once

// Dictionary files that several programs of the suite change: every change is a read-modify-write
// of the whole file under an exclusive lock on `<file>.lock` beside it, written to a temporary file
// and renamed into place, so that two writers never lose each other's keys and a reader never sees
// half a file.

#include "qv/Clock.h"

#include <QFileDevice>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace qv::config {

inline constexpr int kPlistLockWaitMs = 5000;

// Applies `change` to the file's dictionary (empty when there is no file) under the lock and writes
// the result when `change` answers true. A file that holds no dictionary is moved aside (to
// `<file>.corrupt-<time>`) and the change starts from an empty one. False when the folder cannot be made, the
// lock stayed busy for `waitMs` or the file could not be written; the file is then as before.
// Given `permissions`, the file written has exactly those.
bool updateLockedPlist(const QString& path, const std::function<bool(QVariantMap&)>& change,
                       qv::Clock* clock = nullptr, int waitMs = kPlistLockWaitMs,
                       QFileDevice::Permissions permissions = {});

namespace QVCommonFunc {
// A property-list file's dictionary; empty when the file is missing or holds no dictionary.
QVariantMap readDictionary(const QString& path);
} // namespace QVCommonFunc

} // namespace qv::config
